#include "tools/bench/ParamReadRun.h"

#include <algorithm>
#include <chrono>

#include "link/CCommand.h"
#include "link/CComport.h"
#include "link/CModbus.h"
#include "platform/PlainMessageLoop.h"
#include "tools/bench/PacedSim.h"
#include "tools/bench/ReadCheck.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kLongest{60};

}  // namespace

LossRun RunOurs(const std::vector<SimFault>& faults, int lateMs) {
  LossRun result;
  std::unique_ptr<SimServer> sim = StartPacedSim(kLossBaud, faults, lateMs);
  if (!sim) return result;
  const ReadCheck check(sim->Controller(), kParamGroup);
  CComport port;
  PortHandle handle = port.OpenDevice(sim->Path(), kLossBaud);
  PlainMessageLoop loop;
  IMessageDispatcher* const previous = GetMessageDispatcher();
  SetMessageDispatcher(&loop);
  const std::uint32_t count = CCommand().GetRequestCount(kParamGroup);
  int forThisRequest = 0;
  bool ended = false;
  std::unique_ptr<CModbus> modbus;
  loop.SetHandler([&](MessageId message, WParam w, LParam) -> LResult {
    const SendStatus& s = *reinterpret_cast<const SendStatus*>(w);
    if (message == CModbus::SendingMessage()) {
      if (s.error || s.attempt >= CModbus::kGiveUpAttempt) {
        ended = true;
      } else {
        result.mostForOneRequest = std::max(result.mostForOneRequest, ++forThisRequest);
      }
    } else if (message == CModbus::RecvDataMessage()) {
      forThisRequest = 0;
      result.wrong = result.wrong || !check.Own(s);
      if (s.requestIndex + 1 < count) {
        modbus->SendNext();
      } else {
        result.done = ended = true;
      }
    }
    return 0;
  });
  const Clock::time_point begin = Clock::now();
  modbus = std::make_unique<CModbus>(nullptr, &port, handle, kSimId, kParamGroup);
  modbus->SendCurrent();
  loop.RunUntil([&] { return ended; }, kLongest);
  result.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  modbus.reset();
  port.Close();
  SetMessageDispatcher(previous);
  result.transmissions = sim->RequestCount();
  sim->Stop();
  return result;
}

}  // namespace bench
