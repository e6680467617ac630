#pragma once

#include <memory>
#include <string>

#include "data/CFileBind.h"
#include "operations/CDialogCom.h"

// The backup dialog: the operator chooses the backup file, then Backup checks
// the controller (group 11), reads its parameter area (group 6) and its 64
// step records (group 8), and writes everything as a backup file. The file is
// written only at the very end, in one piece; a backup that stops early
// leaves no file, and an earlier file of that name stays as it was.
//
// Results of a modal run: 0 Back, 2 close box, 3 refused controller (then
// WM_RTN_TOP has been posted). Enter and Escape do nothing.
class CDlgBackup : public CDialogCom {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 138;
  static constexpr int kIdPath = 1029;
  static constexpr int kIdRef = 1030;
  static constexpr int kIdBackup = 1032;
  static constexpr int kIdBack = 1039;
  static constexpr int kIdFileGroup = 1061;
  static constexpr char kDefaultFileName[] = "BackupFile.bkp";

  explicit CDlgBackup(QWidget* parent = nullptr);
  ~CDlgBackup() override;

  // The save dialog; nothing while an exchange runs.
  void OnBnClickedRef();
  void OnBnClickedBackup();

  // ---- the exchange ----
  void OnRecvData(SendStatus* status) override;
  void OnSending(int index, int attempt) override;
  // Ends the exchange and the progress window; reports no SV number.
  void EndComm() override;
  // 0 go on, 1 refused (message 1904), 2 the operator declined (question 1903).
  int CheckController() override;

  // Moves the progress window for a send attempt of the running group and
  // returns the group's request count.
  int SetProgress(int index, int attempt);
  // Saves the data set to the chosen file; message 1401 when written.
  bool WriteBackupFile(const CFileBind& data);

  const std::string& GetPath() const { return path_; }
  const CFileBind& GetFileBind() const { return *data_; }

  KeyAction PreTranslateKey(int qtKey) override;

 protected:
  bool OnInitDialog() override;
  // The close box: ends a running exchange first, then the dialog with 2.
  void OnClose() override;

 private:
  enum class Phase { Check, Params, Steps };

  void SetTexts();
  Phase RunningPhase() const;
  void TakeValues(Phase phase, const SendStatus& status);
  void OnGroupDone(Phase phase);
  void OnCheckDone();
  void OnStepDone();
  // Back and the close box: the exchange ends before the dialog does.
  void Leave(int code);

  std::string path_;
  std::unique_ptr<CFileBind> data_;  // large: kept off the stack
};
