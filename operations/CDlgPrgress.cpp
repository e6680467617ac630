/*
 * Shows the progress of one exchange in a window that is not modal. SetOwner records the exchange
 * owner and the number of requests. SetProgress turns a request index and an attempt into a
 * percentage, which it shows as text and on the bar. Cancel sends WM_ABORT to the main window with
 * the owner as its parameter. If the operator closes the window, the next progress update shows it
 * again.
 */
#include "operations/CDlgPrgress.h"

#include <QProgressBar>
#include <algorithm>

#include "operations/RegisteredMessages.h"
#include "platform/StringTable.h"

namespace {
constexpr int kCancelText = 610;
constexpr int kTitle = 611;
}

CDlgPrgress::CDlgPrgress(QWidget* parent) : DialogBase(kTemplateId, parent) {
  OnClicked(kIdCancel, [this] { OnBnClickedCancel(); });
}

bool CDlgPrgress::OnInitDialog() {
  SetWindowText(StringTable::Load(kTitle));
  SetItemText(kIdCancel, StringTable::Load(kCancelText));
  return true;
}

void CDlgPrgress::OnClose() {
  // The close only hides this window. The flag makes the next SetProgress show it again, so it
  // stays open while the exchange goes on.
  closedByOperator_ = true;
  DialogBase::OnClose();
}

void CDlgPrgress::SetOwner(CDialogCom* owner, int total) {
  owner_ = owner;
  total_ = total;
}

void CDlgPrgress::SetTotal(int total) { total_ = total; }

void CDlgPrgress::SetText(const std::string& text) { SetItemText(kIdText, text); }

int CDlgPrgress::Percentage(int index, int attempt, int total) {
  if (total < 1) return 0;
  const float steps = static_cast<float>(index * 3 + attempt);
  // Index 1, attempt 2 and total 4 give 5 steps out of 12. That is 41.67 + 0.5, which truncates to
  // 42.
  const float percent = steps / static_cast<float>(total * 3) * 100.0f + 0.5f;
  return std::clamp(static_cast<int>(percent), 0, 100);
}

void CDlgPrgress::SetProgress(int index, int attempt) {
  const int percent = Percentage(index, attempt, total_);
  SetItemText(kIdPercent, std::to_string(percent) + "%");
  if (auto* bar = ItemAs<QProgressBar>(kIdBar)) {
    bar->setRange(0, 100);
    bar->setValue(percent);
  }
  if (closedByOperator_) {
    closedByOperator_ = false;
    show();
  }
}

void CDlgPrgress::OnBnClickedCancel() {
  // If there is no dispatcher, Cancel does nothing. If SetOwner was never called, the owner is
  // sent as null.
  if (IMessageDispatcher* dispatcher = GetMessageDispatcher())
    dispatcher->Send(WM_ABORT, 0, reinterpret_cast<LParam>(owner_));
}

DialogBase::KeyAction CDlgPrgress::PreTranslateKey(int qtKey) {
  const bool enterOrEscape = qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter || qtKey == Qt::Key_Escape;
  return enterOrEscape ? KeyAction::Swallow : KeyAction::Pass;
}
