// vmq-bench-backup: the whole backup through the backup dialog against the
// simulated controller, paced at the wire speed of the rate, from Backup to
// the end message. The floor is the wire time of its 91 requests and their
// replies (10 bits a byte), from the frames the simulator received. Runs
// headless; the program's own event loop carries the exchange. Each run also
// splits the excess over the floor into the program's share (reply to next
// request, and the file written at the end) and the line's (simulator,
// terminal, retransmissions). Other work on the machine shows as outliers on
// the line: read the best and the median.
#include "tools/bench/BackupRun.h"

namespace {

constexpr int kRounds = 5;

}  // namespace

int main(int argc, char** argv) {
  bench::BenchApp app(argc, argv);
  const bool ok = bench::Report("Whole backup through the backup dialog, simulator paced at the rate",
                                "floor = wire time of the 91 requests and their replies (10 bits a byte)",
                                kRounds, [](int baud) { return bench::BackupOnce(baud).run; });
  return ok ? 0 : 1;
}
