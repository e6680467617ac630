// vmq-sim: the simulated controller, a Modbus RTU slave on a pseudo-terminal
// or a serial device. See README.md beside this file.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/sim/SimDump.h"
#include "tools/sim/SimServer.h"
#include "tools/common/ToolArgs.h"

namespace {

// Set only by the signal handler and read by the main loop after sigsuspend returns; sig_atomic_t
// keeps the handler's store whole.
volatile sig_atomic_t g_quit = 0;
volatile sig_atomic_t g_dump = 0;

// SIGUSR1 asks for a dump of the controller's areas; either other signal installed here ends the
// main loop.
void OnSignal(int signal) {
  if (signal == SIGUSR1) {
    g_dump = 1;
  } else {
    g_quit = 1;
  }
}

void DumpTo(const std::string& path, const SimController& controller) {
  // Without a --dump path, dumps are skipped both on SIGUSR1 and at exit.
  if (path.empty()) return;
  std::string error;
  if (!SimDump::Write(path, controller.ParamArea(), controller.StepArea(), &error)) {
    std::fprintf(stderr, "vmq-sim: %s\n", error.c_str());
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: vmq-sim [--device PATH] [--id N] [--baud N] [--sv N] [--apl N] [--reg0c-high N]\n"
               "               [--link PATH] [--record FILE] [--dump FILE] [--pace] [--late-ms N]\n"
               "               [--service-ms N|MIN-MAX] [--seed N] [--fault KIND[@MS][:N,N-M,...]]...\n"
               "fault kinds: %s (only late takes @MS, 1 to 60000)\n",
               SimFault::Names());
  // Exit status 2 marks a bad command line, as distinct from 1, which marks a failure to open the
  // line or make the link.
  return 2;
}

struct IntOption {
  const char* name;
  // Points to the SimConfig field that receives the option's value, so a single loop can parse
  // every integer option.
  int SimConfig::*field;
};

constexpr IntOption kIntOptions[] = {
    {"--id", &SimConfig::id},   {"--baud", &SimConfig::baud},       {"--sv", &SimConfig::sv},
    {"--apl", &SimConfig::apl}, {"--late-ms", &SimConfig::lateMs}, {"--reg0c-high", &SimConfig::reg0cHigh},
};

constexpr int kMaxServiceMs = 60000;

// "N" or "MIN-MAX", 0 <= MIN <= MAX <= 60000, MAX at least 1.
bool ParseServiceRange(const std::string& text, SimConfig* config) {
  // With no dash, low is the whole text and high repeats it, so "N" means a fixed time of N;
  // "20-80" gives 20 and 80.
  const std::size_t dash = text.find('-');
  const std::string low = text.substr(0, dash);
  const std::string high = dash == std::string::npos ? low : text.substr(dash + 1);
  int minMs = 0;
  int maxMs = 0;
  if (!ToolArgToInt(low.c_str(), &minMs) || !ToolArgToInt(high.c_str(), &maxMs)) return false;
  // A minimum of 0 is allowed but a maximum of 0 is not, so an accepted range always turns the
  // service time on.
  if (maxMs < 1 || maxMs > kMaxServiceMs || minMs > maxMs) return false;
  config->serviceMinMs = minMs;
  config->serviceMaxMs = maxMs;
  return true;
}

bool ParseSeed(const char* text, unsigned* seed) {
  char* end = nullptr;
  errno = 0;
  // Base 0 accepts decimal, 0x hex and leading-0 octal.
  const unsigned long long v = std::strtoull(text, &end, 0);
  // strtoull would silently negate a leading minus, so that is refused up front. The end check
  // rejects trailing text, and the range check rejects values an unsigned cannot hold.
  if (*text == '\0' || *text == '-' || *end != '\0' || errno != 0 || v > UINT_MAX) return false;
  *seed = static_cast<unsigned>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SimConfig config;
  std::string device;
  std::string link;
  std::string dump;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // This is the next argument, or null when the current one is last. An option needing a value
    // that finds none falls through to Usage.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool known = false;
    for (const IntOption& option : kIntOptions) {
      if (arg == option.name) {
        // Each integer option consumes its value here; a missing or unparsable value ends with the
        // usage text.
        if (!value || !ToolArgToInt(value, &(config.*option.field))) return Usage();
        known = true;
        ++i;
      }
    }
    if (known) continue;
    if (arg == "--pace") {
      config.pace = true;
    } else if (arg == "--device" && value) {
      device = argv[++i];
    } else if (arg == "--link" && value) {
      link = argv[++i];
    } else if (arg == "--dump" && value) {
      dump = argv[++i];
    } else if (arg == "--record" && value) {
      config.recordPath = argv[++i];
    } else if (arg == "--service-ms" && value) {
      if (!ParseServiceRange(argv[++i], &config)) return Usage();
    } else if (arg == "--seed" && value) {
      if (!ParseSeed(argv[++i], &config.serviceSeed)) return Usage();
    } else if (arg == "--fault" && value) {
      // Faults accumulate in the order given, and each request takes the first one that hits it.
      std::optional<SimFault> fault = SimFault::Parse(argv[++i]);
      if (!fault) return Usage();
      config.faults.push_back(*fault);
    } else {
      return Usage();
    }
  }
  // These checks run after parsing, so SimConfig's starting values and given values are judged
  // alike. The id must be within 1 to 247, the baud positive, and reg0c-high within one byte.
  if (config.id < 1 || config.id > 247 || config.baud < 1 || config.reg0cHigh < 0 || config.reg0cHigh > 255) {
    return Usage();
  }

  std::string error;
  std::unique_ptr<SimServer> server =
      device.empty() ? SimServer::CreatePty(config, &error) : SimServer::OpenDevice(device, config, &error);
  if (!server) {
    std::fprintf(stderr, "vmq-sim: %s\n", error.c_str());
    return 1;
  }
  std::error_code ec;
  if (!link.empty()) {
    // An old symlink at the link path is removed first, so a new run can take the same path.
    if (std::filesystem::is_symlink(link, ec)) std::filesystem::remove(link, ec);
    std::filesystem::create_directories(std::filesystem::path(link).parent_path(), ec);
    std::filesystem::create_symlink(server->Path(), link, ec);
    if (ec) {
      std::fprintf(stderr, "vmq-sim: cannot create the link %s: %s\n", link.c_str(), ec.message().c_str());
      return 1;
    }
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGUSR1, &action, nullptr);
  sigset_t ourSignals;
  sigset_t waitMask;
  sigemptyset(&ourSignals);
  sigaddset(&ourSignals, SIGINT);
  sigaddset(&ourSignals, SIGTERM);
  sigaddset(&ourSignals, SIGUSR1);
  // waitMask keeps the mask from before, and sigsuspend installs it while waiting. The signals are
  // therefore handled only there, never between the flag test and the wait.
  pthread_sigmask(SIG_BLOCK, &ourSignals, &waitMask);  // the server thread inherits the block

  server->Start();
  // The path is printed to stdout and flushed at once, so a process reading the output learns
  // which line to open.
  std::printf("%s\n", server->Path().c_str());
  std::fflush(stdout);
  while (!g_quit) {
    // This returns after a handler has run; the dump it may ask for is written here, outside the
    // handler.
    sigsuspend(&waitMask);
    if (g_dump) {
      g_dump = 0;
      DumpTo(dump, server->Controller());
    }
  }
  // The server is stopped before the final dump, so the serve thread no longer answers requests
  // while the areas are written.
  server->Stop();
  DumpTo(dump, server->Controller());
  // The link is removed on a normal exit.
  if (!link.empty()) std::filesystem::remove(link, ec);
  return 0;
}
