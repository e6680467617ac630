/*
 * Provides the Function page. Each of its three buttons opens a modal dialog parented to this
 * page, and the two write dialogs are given the SV number the page holds. The main window can
 * enable, disable, show or hide the three buttons as a group through EnableButtons and
 * ShowButtons.
 */
#include "shell/CPageFunc.h"

#include "operations/CDlgBackup.h"
#include "platform/StringTable.h"
#include "shell/CDlgReadfile.h"
#include "shell/CDlgSelAct.h"

namespace {

constexpr ControlText kTexts[] = {
    {CPageFunc::kIdTitle, 204},          {CPageFunc::kIdWriteGroup, 205}, {CPageFunc::kIdWriteBySelAct, 206},
    {CPageFunc::kIdWriteBySelFile, 207}, {CPageFunc::kIdBackup, 208},
};

// This button order is shared by EnableButtons and ShowButtons: select-actuator write, file write,
// then backup.
constexpr int kButtons[] = {CPageFunc::kIdWriteBySelAct, CPageFunc::kIdWriteBySelFile, CPageFunc::kIdBackup};

}  // namespace

CPageFunc::CPageFunc(QWidget* parent) : DialogBase(kTemplateId, parent) {
  OnClicked(kIdWriteBySelAct, [this] { OnBnClickedWriteBySelAct(); });
  OnClicked(kIdWriteBySelFile, [this] { OnBnClickedWriteBySelFile(); });
  OnClicked(kIdBackup, [this] { OnBnClickedBackup(); });
}

void CPageFunc::OnBnClickedBackup() {
  CDlgBackup dialog(this);
  dialog.DoModal();  // its result changes nothing here
}

bool CPageFunc::OnInitDialog() {
  SetControlTexts();
  return true;
}

void CPageFunc::SetControlTexts() {
  SetItemTexts(kTexts);
}

// The dialogs' results need no action here: a return to the top is the main
// window's, on the message that the refusing dialog posted.
void CPageFunc::OnBnClickedWriteBySelAct() {
  CDlgSelAct dialog(svNo_, this);
  dialog.DoModal();
}

void CPageFunc::OnBnClickedWriteBySelFile() {
  CDlgReadfile dialog(svNo_, this);
  dialog.DoModal();
}

void CPageFunc::EnableButtons(int selAct, int selFile, int backup) {
  const int states[] = {selAct, selFile, backup};
  // Any nonzero flag enables its button. For example, (1, 0, 1) leaves only the file-write button
  // disabled.
  for (int i = 0; i < 3; ++i) EnableItem(kButtons[i], states[i] != 0);
}

void CPageFunc::ShowButtons(int selAct, int selFile, int backup) {
  const int codes[] = {selAct, selFile, backup};
  // A button is hidden only when its code equals kHide; every other code shows it.
  for (int i = 0; i < 3; ++i) ShowItem(kButtons[i], codes[i] != kHide);
}

DialogBase::KeyAction CPageFunc::PreTranslateKey(int qtKey) {
  const bool enterOrEscape = qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter || qtKey == Qt::Key_Escape;
  return enterOrEscape ? KeyAction::Swallow : KeyAction::Pass;
}
