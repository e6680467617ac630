#pragma once

#include <string>

#include "platform/DialogBase.h"

class CDialogCom;

// The modeless progress window of a running exchange: a text line, the
// percentage, a bar and Cancel. Cancel asks the main window (WM_ABORT) to
// end the owner's exchange. Enter and Escape do nothing here.
class CDlgPrgress : public DialogBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 140;
  static constexpr int kIdBar = 1038;
  static constexpr int kIdText = 1040;
  static constexpr int kIdPercent = 1041;
  static constexpr int kIdCancel = 1073;

  explicit CDlgPrgress(QWidget* parent = nullptr);

  void SetOwner(CDialogCom* owner, int total);
  void SetTotal(int total);
  int GetTotal() const { return total_; }
  void SetText(const std::string& text);
  // Each request counts as three steps, one per transmission.
  void SetProgress(int index, int attempt);
  void OnBnClickedCancel();

  // (index * 3 + attempt) / (total * 3) * 100 + 0.5 in single precision,
  // truncated; 0 for a total below 1, never above 100.
  static int Percentage(int index, int attempt, int total);

  KeyAction PreTranslateKey(int qtKey) override;

 protected:
  bool OnInitDialog() override;
  void OnClose() override;

 private:
  CDialogCom* owner_ = nullptr;
  int total_ = 0;
  bool closedByOperator_ = false;
};
