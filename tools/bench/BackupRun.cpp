/*
 * Runs one backup through CDlgBackup against the simulator. The save file is chosen with the bench
 * prompt installed only around that button, outside the timed part. The timed run then presses
 * Backup and waits for the first message box. BackupOnce also requires the file to exist and at
 * least the full count of requests to have been received.
 */
#include "tools/bench/BackupRun.h"

#include <filesystem>

#include "operations/CDlgBackup.h"

namespace bench {

void RunBackup(const std::string& path, BenchPrompt& prompt, Run& run) {
  prompt.savePath = path;
  CDlgBackup dialog;
  dialog.CreatePopup(nullptr);
  dialog.show();
  IPrompt* previous = GetPrompt();
  SetPrompt(&prompt);
  dialog.OnBnClickedRef();
  SetPrompt(previous);
  RunDialog(prompt, kBackupCompleted, [&dialog] { dialog.OnBnClickedBackup(); }, run);
}

BackupRun BackupOnce(int baud, const std::vector<SimFault>& faults) {
  BackupRun result;
  TempFolder folder;
  SimLine line(folder, baud, faults);
  if (!line.ok()) return result;
  BenchPrompt prompt;
  Run& run = result.run;
  RunBackup(folder.path + CDlgBackup::kDefaultFileName, prompt, run);
  result.frames = line.Received();
  run.ok = run.ok && std::filesystem::exists(prompt.savePath);
  run.requests = result.frames.size();
  run.floor = line.WireSeconds();
  // Retransmitted frames are counted too, so a repeated request can only raise the count.
  run.ok = run.ok && run.requests >= kBackupRequests;  // more: a request went again
  return result;
}

}  // namespace bench
