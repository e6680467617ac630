#pragma once

// One whole backup through the backup dialog from the paced simulator, from
// Backup to the end message; the file is chosen before the clock starts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/bench/DialogBench.h"
#include "tools/sim/SimFault.h"

namespace bench {

inline constexpr std::size_t kBackupRequests = 91;  // 2 + 25 + 64 reads

struct BackupRun {
  Run run;
  std::vector<std::vector<std::uint8_t>> frames;  // as the simulator received them
};

// ok when the end message came, the file was written and every request went out.
BackupRun BackupOnce(int baud, const std::vector<SimFault>& faults = {});

}  // namespace bench
