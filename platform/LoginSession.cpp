#include "platform/LoginSession.h"

#include <cstdlib>

namespace {

// The sources of the session, most telling first, with a prefix that keeps
// their values apart.
struct SessionSource {
  const char* variable;
  const char* prefix;
  bool xDisplay;  // "host:display.screen": the screen is dropped
};
constexpr SessionSource kSources[] = {
    {"WAYLAND_DISPLAY", "wayland/", false},
    {"DISPLAY", "x11/", true},
    {"XDG_SESSION_ID", "session/", false},
};

std::string WithoutScreen(const std::string& display) {
  const size_t colon = display.rfind(':');
  const size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
  return colon == std::string::npos || dot == std::string::npos ? display : display.substr(0, dot);
}

}  // namespace

std::string LoginSession(const EnvironmentLookup& lookup) {
  for (const SessionSource& source : kSources) {
    const std::string value = lookup(source.variable);
    if (!value.empty()) return source.prefix + (source.xDisplay ? WithoutScreen(value) : value);
  }
  return {};
}

std::string LoginSession() {
  return LoginSession([](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
  });
}
