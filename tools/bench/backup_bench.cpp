// vmq-bench-backup: the whole backup through the backup dialog against the
// simulated controller, paced at the wire speed of the rate, from Backup to
// the end message. The floor is the wire time of its 91 requests and their
// replies (10 bits a byte), from the frames the simulator received. Runs
// headless; the program's own event loop carries the exchange. Each run also
// splits the excess over the floor into the program's share (reply to next
// request, and the file written at the end) and the line's (simulator,
// terminal, retransmissions). Other work on the machine shows as outliers on
// the line: read the best and the median.
#include <filesystem>

#include "operations/CDlgBackup.h"
#include "tools/bench/DialogBench.h"

namespace {

constexpr int kRounds = 5;
constexpr std::size_t kRequests = 91;  // 2 + 25 + 64 reads
constexpr int kCompleted = 1401;

bench::Run BackupOnce(int baud) {
  bench::Run run;
  bench::TempFolder folder;
  bench::SimLine line(folder, baud);
  if (!line.ok()) return run;

  bench::BenchPrompt prompt;
  prompt.savePath = folder.path + CDlgBackup::kDefaultFileName;
  {
    CDlgBackup dialog;
    dialog.CreatePopup(nullptr);
    dialog.show();
    IPrompt* previous = GetPrompt();
    SetPrompt(&prompt);
    dialog.OnBnClickedRef();  // the file is chosen before the clock starts
    SetPrompt(previous);
    bench::RunDialog(prompt, kCompleted, [&dialog] { dialog.OnBnClickedBackup(); }, run);
  }
  run.ok = run.ok && std::filesystem::exists(prompt.savePath);
  run.requests = line.Received().size();
  run.floor = line.WireSeconds();
  run.ok = run.ok && run.requests >= kRequests;  // more: a reply came late and its request went again
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  bench::BenchApp app(argc, argv);
  const bool ok = bench::Report("Whole backup through the backup dialog, simulator paced at the rate",
                                "floor = wire time of the 91 requests and their replies (10 bits a byte)",
                                kRounds, BackupOnce);
  return ok ? 0 : 1;
}
