#pragma once

#include <string>

#include "platform/DialogBase.h"

// The access-code dialog in front of the maker setup. OK (and Enter) checks
// the code: the right one ends the dialog with 1, a wrong one shows a message
// and leaves the field's text selected for another try. Cancel, Escape and
// the close box end it with 2.
class CDlgPwd : public DialogBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 203;
  static constexpr int kIdLabel = 1100;
  static constexpr int kIdCode = 1950;
  static constexpr int kIdOkButton = 1951;
  static constexpr int kIdCancelButton = 1952;
  static constexpr int kCodeAccepted = 1;
  static constexpr int kCodeRefused = 2;

  explicit CDlgPwd(QWidget* parent = nullptr);

  void SetControlTexts();
  void OnBnClickedOk();
  // 1 when the field holds exactly the access code, else 2 (after the message).
  int CheckCode();

 protected:
  bool OnInitDialog() override;
};
