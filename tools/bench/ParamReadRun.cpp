/*
 * Drives our master through one group inside a private message loop and records how the run ended.
 * For the loss bench it then takes every frame the simulator received and turns it into text, with
 * its service time and whether its reply was lost. RunGroup installs its own dispatcher for the
 * run and puts the previous one back before returning.
 */
#include "tools/bench/ParamReadRun.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "link/CCommand.h"
#include "link/CComport.h"
#include "link/CModbus.h"
#include "platform/PlainMessageLoop.h"
#include "tools/bench/PacedSim.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kLongest{60};

std::string FrameText(const std::vector<std::uint8_t>& frame) {
  if (frame.size() > 1 && frame[1] == kEchoFunction) return "sync";
  if (frame.size() < 4) return "?";
  // The start register is big-endian in bytes 2 and 3; for example, 0x01 0x20 gives 288.
  const std::uint32_t start = frame[2] << 8 | frame[3];
  const CCommand command;
  // The first request with that address wins; a frame that matches none shows as "?".
  for (std::uint32_t i = 0; i < command.GetRequestCount(kParamGroup); ++i) {
    if (command.GetAddress(kParamGroup, i) == start) return "r" + std::to_string(i);
  }
  return "?";
}

// Whether the first fault that hits request n loses its reply.
bool Lost(const SimConfig& config, int n) {
  // Only the first fault that hits n counts, so a NoReply behind an earlier fault of another kind
  // does not mark the reply lost.
  const auto hit =
      std::find_if(config.faults.begin(), config.faults.end(), [n](const SimFault& f) { return f.Hits(n); });
  return hit != config.faults.end() && hit->kind == SimFaultKind::NoReply;
}

std::string FramesText(const std::vector<std::vector<std::uint8_t>>& frames, const SimConfig& config) {
  std::string text;
  // n counts from 1 and is passed as such to ServiceMs and to the faults' Hits.
  for (int n = 1; n <= static_cast<int>(frames.size()); ++n) {
    text += (n > 1 ? " " : "") + FrameText(frames[n - 1]) + ":" + std::to_string(SimServer::ServiceMs(config, n)) +
            (Lost(config, n) ? "/lost" : "");
  }
  return text;
}

}  // namespace

LossRun RunGroup(CComport& port, PortHandle handle, std::uint32_t group, const ReadCheck* check) {
  LossRun result;
  PlainMessageLoop loop;
  IMessageDispatcher* const previous = GetMessageDispatcher();
  SetMessageDispatcher(&loop);
  const std::uint32_t count = CCommand().GetRequestCount(group);
  int forThisRequest = 0;
  bool ended = false;
  std::unique_ptr<CModbus> modbus;
  loop.SetHandler([&](MessageId message, WParam w, LParam) -> LResult {
    const SendStatus& s = *reinterpret_cast<const SendStatus*>(w);
    if (message == CModbus::SendingMessage()) {
      // An error, or reaching the give-up attempt, ends the run as given up. Otherwise the send
      // counts toward the current request, and the highest count seen is kept.
      if (s.error || s.attempt >= CModbus::kGiveUpAttempt) {
        result.gaveUp = ended = true;
      } else {
        result.mostForOneRequest = std::max(result.mostForOneRequest, ++forThisRequest);
      }
    } else if (message == CModbus::RecvDataMessage()) {
      // A reply resets the count, so mostForOneRequest ends as the worst single request's.
      forThisRequest = 0;
      result.wrong = result.wrong || (check && !check->Own(s));
      // The next request goes out only after a reply. After the last index (24 of 25, say) the run
      // is done.
      if (s.requestIndex + 1 < count) {
        modbus->SendNext();
      } else {
        result.done = ended = true;
      }
    }
    return 0;
  });
  // Timing starts before the master is made, so its construction counts in seconds.
  const Clock::time_point begin = Clock::now();
  // The handler reaches the master through the captured pointer, so it must be made only after the
  // handler is set.
  modbus = std::make_unique<CModbus>(nullptr, &port, handle, kSimId, group);
  modbus->SendCurrent();
  // Waits for done or given up, for at most kLongest. A run that times out leaves both flags
  // false, which LossTally counts as unended.
  loop.RunUntil([&] { return ended; }, kLongest);
  result.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  modbus.reset();
  SetMessageDispatcher(previous);
  return result;
}

LossRun RunOurs(const std::vector<SimFault>& faults, const ServiceTimes& service) {
  std::unique_ptr<SimServer> sim = StartPacedSim(kLossBaud, faults, service);
  // Without a simulator the result stays all zero, and the tally counts it as unended.
  if (!sim) return {};
  const ReadCheck check(sim->Controller(), kParamGroup);
  CComport port;
  PortHandle handle = port.OpenDevice(sim->Path(), kLossBaud);
  LossRun result = RunGroup(port, handle, kParamGroup, &check);
  port.Close();
  // The simulator's own count, so the link's repeats and syncs are included.
  result.transmissions = sim->RequestCount();
  const std::vector<std::vector<std::uint8_t>> frames = sim->Received();
  result.syncs = EchoFrames(frames);
  // The config is rebuilt from the same arguments, so ServiceMs gives the times the simulator
  // used.
  result.frames = FramesText(frames, PacedConfig(kLossBaud, faults, service));
  sim->Stop();
  return result;
}

}  // namespace bench
