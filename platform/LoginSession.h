#pragma once

#include <functional>
#include <string>

// The login session a program runs in, as the one-copy rule sees it: the
// display its windows go to (the Wayland display, else the X display without
// its screen number), else the session id the desktop gives, else empty.
// Two copies on one display share it; copies on other displays do not.

// One environment variable's value; empty when it is not set.
using EnvironmentLookup = std::function<std::string(const char* name)>;

std::string LoginSession(const EnvironmentLookup& lookup);
// The session of this process.
std::string LoginSession();
