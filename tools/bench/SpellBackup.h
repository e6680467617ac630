#pragma once

// The whole backup through the backup dialog, the controller holding known
// content, with a slow spell somewhere in its 91 requests, paced at 38400
// bit/s. A backup either completes with the controller's exact content or
// shows the communication error and writes nothing; anything else is wrong
// and printed with its spell.
#include "tools/bench/DialogBench.h"

namespace bench {

inline constexpr int kPaceBaud = 38400;

// `seeds` backups, each with its own spell; clean: the clean backup's seconds.
void SpellBackupPart(int seeds, const Spread& clean);

}  // namespace bench
