/*
 * A communication dialog with return-to-top set: OK ends with 1; start-up loads settings and
 * picture before texts.
 */
#include "operations/CDlgComm2.h"

CDlgComm2::CDlgComm2(QWidget* parent) : CDialogCnfComm(0, kTemplateId, parent) {
  rtnTop_ = 1;
  OnClicked(kIdOk, [this] { EndDialog(1); });
}

bool CDlgComm2::OnInitDialog() {
  CDialogCom::OnInitDialog();
  LoadSettings();
  m_picture.SetImage();
  SetTexts();
  return true;
}

void CDlgComm2::OnClose() { EndDialog(kIdCancel); }
