#pragma once

// The backup started again after a give-up on a silent controller: the first
// backup's SV read gets no reply (given up after three transmissions), and
// the second backup starts a pause after the communication error shows, on
// the same line. With the controller answering again, the second backup's
// seconds against a clean backup's; with it still silent, the time from the
// second backup's first frame on the line to its give-up. Paced at 38400
// bit/s.
#include "tools/bench/DialogBench.h"

namespace bench {

// `rounds` restarts for each pause and each case; clean: the clean backup's seconds.
void RestartPart(int rounds, const Spread& clean);

}  // namespace bench
