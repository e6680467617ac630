/*
 * Runs the terms dialog: the constructor binds Agree to end with kIdOk and Disagree to reject, the
 * texts are loaded from the string table when the dialog initialises, and Enter keys are
 * swallowed.
 */
#include "shell/CDlgAgree.h"

#include "platform/StringTable.h"

namespace {
constexpr int kTitle = 105;
constexpr int kAgreement = 107;
constexpr int kAgreeText = 108;
constexpr int kDisagreeText = 109;
}  // namespace

CDlgAgree::CDlgAgree(QWidget* parent) : DialogBase(kTemplateId, parent) {
  OnClicked(kIdAgree, [this] { OnBnClickedAgree(); });
  OnClicked(kIdDisagree, [this] { reject(); });
}

bool CDlgAgree::OnInitDialog() {
  SetControlTexts();
  return true;
}

void CDlgAgree::SetControlTexts() {
  SetWindowText(StringTable::Load(kTitle));
  SetItemText(kIdText, StringTable::Load(kAgreement));
  SetItemText(kIdDisagree, StringTable::Load(kDisagreeText));
  SetItemText(kIdAgree, StringTable::Load(kAgreeText));
}

void CDlgAgree::OnBnClickedAgree() { EndDialog(kIdOk); }

DialogBase::KeyAction CDlgAgree::PreTranslateKey(int qtKey) {
  // Swallowing both Enter keys keeps Enter from ending the dialog, so only a click on Agree
  // accepts.
  return qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter ? KeyAction::Swallow : KeyAction::Pass;
}
