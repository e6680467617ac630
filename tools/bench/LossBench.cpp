#include "tools/bench/LossBench.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "link/CCommand.h"
#include "link/CComport.h"
#include "link/CModbus.h"
#include "platform/PlainMessageLoop.h"
#include "tools/sim/SimLossPattern.h"
#include "tools/sim/SimServer.h"

namespace bench {
namespace {

constexpr std::uint32_t kId = 1;
constexpr std::uint32_t kGroup = 6;
constexpr int kDrawn = 400;  // more requests than any run sends

LossRun RunOurs(const SimLossPattern& pattern) {
  LossRun result;
  SimConfig config;
  config.baud = kLossBaud;
  config.pace = true;
  std::string error;
  std::unique_ptr<SimServer> sim = SimServer::CreatePty(config, &error);
  if (!sim) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return result;
  }
  sim->SetFaults(pattern.Faults());
  sim->Start();
  CComport port;
  PortHandle handle = port.OpenDevice(sim->Path(), kLossBaud);
  PlainMessageLoop loop;
  SetMessageDispatcher(&loop);
  const std::uint32_t count = CCommand().GetRequestCount(kGroup);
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
      if (s.requestIndex + 1 < count) {
        modbus->SendNext();
      } else {
        result.done = ended = true;
      }
    }
    return 0;
  });
  modbus = std::make_unique<CModbus>(nullptr, &port, handle, kId, kGroup);
  modbus->SendCurrent();
  loop.RunUntil([&] { return ended; }, std::chrono::seconds(60));
  modbus.reset();
  port.Close();
  SetMessageDispatcher(nullptr);
  result.transmissions = sim->RequestCount();
  sim->Stop();
  return result;
}

LossRun RunPlainRule(const SimLossPattern& pattern) {
  LossRun result;
  const std::vector<int>& lost = pattern.Lost();
  for (std::uint32_t request = 0; request < CCommand().GetRequestCount(kGroup); ++request) {
    int sent = 0;
    bool answered = false;
    while (sent < 3 && !answered) {
      ++sent;
      answered = !std::binary_search(lost.begin(), lost.end(), ++result.transmissions);
    }
    result.mostForOneRequest = std::max(result.mostForOneRequest, sent);
    if (!answered) return result;
  }
  result.done = true;
  return result;
}

}  // namespace

LossFigures CompareLoss(int permille, int runs, bool verbose) {
  LossFigures figures;
  for (int seed = 1; seed <= runs; ++seed) {
    const SimLossPattern pattern(static_cast<std::uint32_t>(seed), permille, kDrawn);
    const LossRun run = RunOurs(pattern);
    figures.ours.Add(run);
    figures.plain.Add(RunPlainRule(pattern));
    if (verbose) {
      std::printf("  seed %2d: %s, %d transmissions (%s)\n", seed, run.done ? "done" : "given up", run.transmissions,
                  pattern.Text().c_str());
    }
  }
  return figures;
}

}  // namespace bench
