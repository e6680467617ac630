/*
 * Runs the write-from-file dialog. Ref picks a backup file and enables Next only for a non-empty
 * path. Next reads that file into the CFileBind of a new confirmation dialog and opens the
 * confirmation on its images. Comms Setting opens the nested communication dialog. A result of 3
 * from either nested dialog ends this dialog with 3 as well, so the refusal reaches its caller.
 */
#include "shell/CDlgReadfile.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>

#include "data/CBackupFileRw.h"
#include "data/CFileBind.h"
#include "operations/CDlgCnffile.h"
#include "operations/CDlgComm2.h"
#include "platform/StringTable.h"

namespace {

// Offset of the low byte of register 0x000C ("Para protect") in the parameter image.
constexpr int kParaProtectOffset = 25;

constexpr ControlText kTexts[] = {
    {0, 400},  // the caption
    {CDlgReadfile::kIdFileGroup, 401},    {CDlgReadfile::kIdRef, 402},          {CDlgReadfile::kIdCommGroup, 403},
    {CDlgReadfile::kIdCommSetting, 404},  {CDlgReadfile::kIdContentGroup, 405}, {CDlgReadfile::kIdCautionLabel, 406},
    {CDlgReadfile::kIdCautionText, 407},  {CDlgReadfile::kIdBack, 408},         {CDlgReadfile::kIdNext, 409},
};

}  // namespace

CDlgReadfile::CDlgReadfile(int svNo, QWidget* parent)
    : DialogBase(kTemplateId, parent), content_(ItemAs<QComboBox>(kIdContent)), svNo_(svNo) {
  picture_.Attach(ItemAs<QLabel>(kIdPicture));
  OnClicked(kIdRef, [this] { OnBnClickedRef(); });
  OnClicked(kIdNext, [this] { OnBnClickedNext(); });
  OnClicked(kIdCommSetting, [this] { OnBnClickedCommSetting(); });
  OnClicked(kIdBack, [this] { OnBnClickedBack(); });
}

CDlgReadfile::~CDlgReadfile() = default;

bool CDlgReadfile::OnInitDialog() {
  SetItemText(kIdPath, filePath_);
  EnableItem(kIdNext, false);
  SetControlTexts();
  picture_.SetImage();
  CDlgCnffile::FillWriteContentCombo(content_);
  return true;
}

void CDlgReadfile::SetControlTexts() {
  SetItemTexts(kTexts);
}

void CDlgReadfile::OnBnClickedRef() {
  const std::string path = CBackupFileRw().SelectOpenFile();
  SetItemText(kIdPath, path);
  // A cancelled pick shows an empty path but keeps the previous file path. Next is disabled then,
  // so the old path is not read until a new file is picked.
  if (!path.empty()) filePath_ = path;
  EnableItem(kIdNext, !path.empty());
}

void CDlgReadfile::OnBnClickedNext() {
  CDlgCnffile confirmation(this);
  CFileBind& data = confirmation.GetFileBind();
  const int row = content_.GetCurSel();
  // Row 2, step data only, reads with force 1; every other row reads with 0.
  const int force = row == kRowStepDataOnly ? 1 : 0;
  if (CBackupFileRw().ReadFile(filePath_, &data, svNo_, force) == 0) return;

  // The protect value is the byte at offset 25 of the parameter image. It is read only after
  // ReadFile has filled the data set; a zero return stops above, before any image is used.
  confirmation.SetData(row, data.GetParamBytes(0), data.GetStepBytes(0), *data.GetParamBytes(kParaProtectOffset),
                       data.GetParsedUnitName(), data.GetPackedText(), data.GetSvText());
  if (confirmation.DoModal() == kResultToTop) EndDialog(kResultToTop);
}

void CDlgReadfile::OnBnClickedCommSetting() {
  // The SV number stays the one the dialog was opened with.
  CDlgComm2 comm(nullptr);
  if (comm.DoModal() == kResultToTop) EndDialog(kResultToTop);
}

void CDlgReadfile::OnBnClickedBack() { EndDialog(kResultBack); }

DialogBase::KeyAction CDlgReadfile::PreTranslateKey(int qtKey) {
  // Enter and Escape are swallowed so neither can end the dialog; every other key passes on.
  const bool enterOrEscape = qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter || qtKey == Qt::Key_Escape;
  return enterOrEscape ? KeyAction::Swallow : KeyAction::Pass;
}
