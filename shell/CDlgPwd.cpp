/*
 * Builds the access-code dialog. The constructor binds OK to the code check and Cancel to reject.
 * OnInitDialog loads the caption, label and Cancel texts from the string table. OK ends the dialog
 * only when CheckCode accepts the field.
 */
#include "shell/CDlgPwd.h"

#include <QLayout>
#include <QLineEdit>
#include <QPointer>

#include "platform/IPrompt.h"
#include "platform/StringTable.h"

namespace {

constexpr char kAccessCode[] = "9959";
constexpr int kCaption = 621;
constexpr int kLabel = 622;
constexpr int kCancel = 623;
constexpr int kMsgWrongCode = 1750;

}  // namespace

CDlgPwd::CDlgPwd(QWidget* parent) : DialogBase(kTemplateId, parent) {
  OnClicked(kIdOkButton, [this] { OnBnClickedOk(); });
  OnClicked(kIdCancelButton, [this] { reject(); });
}

bool CDlgPwd::OnInitDialog() {
  SetControlTexts();
  return true;
}

void CDlgPwd::SetControlTexts() {
  SetWindowText(StringTable::Load(kCaption));
  SetItemText(kIdLabel, StringTable::Load(kLabel));
  SetItemText(kIdCancelButton, StringTable::Load(kCancel));
}

void CDlgPwd::OnBnClickedOk() {
  // On a refusal nothing ends, so the operator can try again in the same dialog.
  if (CheckCode() == kCodeAccepted) EndDialog(DialogBase::kIdOk);
}

int CDlgPwd::CheckCode() {
  // The whole text, byte for byte: no trimming.
  if (GetItemText(kIdCode) == kAccessCode) return kCodeAccepted;
  ShowMessage(kMsgWrongCode, MbIcon::Warning);
  // The QPointer guard makes the queued selection do nothing if the field is destroyed before the
  // event loop reaches it.
  auto* field = ItemAs<QLineEdit>(kIdCode);
  field->setFocus(Qt::OtherFocusReason);
  // Selected once the message box has given the focus back.
  QMetaObject::invokeMethod(
      field, [f = QPointer<QLineEdit>(field)] { if (f) f->selectAll(); }, Qt::QueuedConnection);
  return kCodeRefused;
}
