#pragma once

// One whole backup through the backup dialog from the paced simulator, from
// Backup to the end message; the file is chosen before the clock starts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bench/DialogBench.h"
#include "tools/sim/SimFault.h"

namespace bench {

inline constexpr std::size_t kBackupRequests = 91;  // 2 + 25 + 64 reads
inline constexpr int kBackupCompleted = 1401;       // the end message of a backup
inline constexpr int kCommunicationError = 1202;    // a request given up

struct BackupRun {
  Run run;
  std::vector<std::vector<std::uint8_t>> frames;  // as the simulator received them
};

// One backup through a new backup dialog on the connection set (a SimLine),
// to `path`, from Backup to the first message box; ok when that was the end
// message.
void RunBackup(const std::string& path, BenchPrompt& prompt, Run& run);

// ok when the end message came, the file was written and every request went out.
BackupRun BackupOnce(int baud, const std::vector<SimFault>& faults = {});

}  // namespace bench
