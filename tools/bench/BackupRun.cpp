#include "tools/bench/BackupRun.h"

#include <filesystem>

#include "operations/CDlgBackup.h"

namespace bench {
namespace {

constexpr int kCompleted = 1401;

void RunBackup(const TempFolder& folder, BenchPrompt& prompt, Run& run) {
  prompt.savePath = folder.path + CDlgBackup::kDefaultFileName;
  CDlgBackup dialog;
  dialog.CreatePopup(nullptr);
  dialog.show();
  IPrompt* previous = GetPrompt();
  SetPrompt(&prompt);
  dialog.OnBnClickedRef();
  SetPrompt(previous);
  RunDialog(prompt, kCompleted, [&dialog] { dialog.OnBnClickedBackup(); }, run);
}

}  // namespace

BackupRun BackupOnce(int baud, const std::vector<SimFault>& faults) {
  BackupRun result;
  TempFolder folder;
  SimLine line(folder, baud, faults);
  if (!line.ok()) return result;
  BenchPrompt prompt;
  Run& run = result.run;
  RunBackup(folder, prompt, run);
  result.frames = line.Received();
  run.ok = run.ok && std::filesystem::exists(prompt.savePath);
  run.requests = result.frames.size();
  run.floor = line.WireSeconds();
  run.ok = run.ok && run.requests >= kBackupRequests;  // more: a request went again
  return result;
}

}  // namespace bench
