// vmq-bench-write: the whole write of "Parameter & Step data" through the
// write confirmation into the simulated controller, paced at the wire speed
// of the rate, from Write to the end message. The floor is what the line
// and the mandated waits take: the 89 waits of 100 ms before the read-back
// requests, plus the wire time of every request and its reply (10 bits a
// byte). Runs headless; the program's own event loop carries the exchange.
// Each run also splits the excess over the floor into the program's share
// (reply to next request, beyond the waits) and the line's (simulator,
// terminal, retransmissions). Other work on the machine shows as outliers on
// the line: read the best and the median (target at most 1.03).
#include "link/ParamImage.h"
#include "link/StepImage.h"
#include "operations/CDlgCnffile.h"
#include "tools/bench/DialogBench.h"

namespace {

constexpr int kRounds = 5;
constexpr int kWaits = 89;
constexpr double kWaitSeconds = 0.1;
constexpr std::size_t kRequests = 185;
constexpr int kCompleted = 1302;

bench::Run WriteOnce(int baud) {
  bench::Run run;
  bench::TempFolder folder;
  bench::SimLine line(folder, baud);
  if (!line.ok()) return run;

  ParamImage param{};
  StepImage steps{};
  for (std::size_t i = 0; i < param.bytes.size(); ++i) param.bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  for (std::size_t i = 0; i < steps.bytes.size(); ++i) steps.bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);

  bench::BenchPrompt prompt;
  {
    CDlgCnffile dialog;
    dialog.SetData(0, param.data(), steps.data(), 1, "VQS32-100-S", "", "1");
    dialog.CreatePopup(nullptr);
    dialog.show();
    bench::RunDialog(prompt, kCompleted, [&dialog] { dialog.OnBnClickedWrite(); }, run);
  }
  run.program -= kWaits * kWaitSeconds;
  run.requests = line.Received().size();
  run.floor = kWaits * kWaitSeconds + line.WireSeconds();
  run.ok = run.ok && run.requests >= kRequests;  // more: a reply came late and its request went again
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  bench::BenchApp app(argc, argv);
  const bool ok = bench::Report("Whole write, \"Parameter & Step data\", simulator paced at the rate",
                                "floor = 89 x 100 ms + wire time of the requests and replies (10 bits a byte)",
                                kRounds, WriteOnce);
  return ok ? 0 : 1;
}
