#pragma once

#include <string>

// The running program file's name without folder and extension: the title
// of every message box and the name of the single-instance lock.
std::string ProgramName();
