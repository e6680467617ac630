#pragma once

#include "platform/DialogBase.h"

// The terms dialog, run at every start before the main window shows: Agree
// ends it with 1; Disagree, Escape and the close box with 2. Enter does
// nothing (Disagree is the default button).
class CDlgAgree : public DialogBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 141;
  static constexpr int kIdText = 1068;
  static constexpr int kIdAgree = 1067;
  static constexpr int kIdDisagree = 1066;

  explicit CDlgAgree(QWidget* parent = nullptr);

  void SetControlTexts();
  void OnBnClickedAgree();

  KeyAction PreTranslateKey(int qtKey) override;

 protected:
  bool OnInitDialog() override;
};
