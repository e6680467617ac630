#pragma once

#include "platform/DialogBase.h"

// The Function tab's page: the buttons of the three main jobs (write by
// selecting the actuator, write by selecting a file, backup), and the
// controller's SV number as the last exchange reported it. Enter and Escape
// do nothing on the page.
class CPageFunc : public DialogBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 132;
  static constexpr int kIdTitle = 1028;
  static constexpr int kIdWriteGroup = 1029;
  static constexpr int kIdWriteBySelAct = 1001;
  static constexpr int kIdWriteBySelFile = 1002;
  static constexpr int kIdBackup = 1003;
  static constexpr int kShow = 5;  // window show codes
  static constexpr int kHide = 0;

  explicit CPageFunc(QWidget* parent = nullptr);

  void SetSvNo(int svNo) { svNo_ = svNo; }
  int GetSvNo() const { return svNo_; }
  // Enables (non-zero) or disables (0) buttons 1001, 1002 and 1003.
  void EnableButtons(int selAct, int selFile, int backup);
  // Shows (5) or hides (0) buttons 1001, 1002 and 1003.
  void ShowButtons(int selAct, int selFile, int backup);
  void SetControlTexts();
  // Backup (1003): the backup dialog, modal.
  void OnBnClickedBackup();

  // Button 1001: the actuator selection with the stored SV number.
  void OnBnClickedWriteBySelAct();
  // Button 1002: the write from a backup file with the stored SV number.
  void OnBnClickedWriteBySelFile();

  KeyAction PreTranslateKey(int qtKey) override;

 protected:
  bool OnInitDialog() override;

 private:
  int svNo_ = 0xFFFF;
};
