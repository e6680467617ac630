#pragma once

// The backup started again after a give-up on a silent controller: the first
// backup's SV read gets no reply (given up after three transmissions), and
// the second backup starts a while after the communication error shows, on
// the same line, the controller answering again. Its seconds against a clean
// backup's, paced at 38400 bit/s.
#include "tools/bench/DialogBench.h"

namespace bench {

// `rounds` restarts for each wait; clean: the clean backup's seconds.
void RestartPart(int rounds, const Spread& clean);

}  // namespace bench
