/*
 * A communication dialog without return-to-top: End goes through the base close, Next ends with 1.
 */
#include "operations/CDlgComm.h"

CDlgComm::CDlgComm(int enableNext, QWidget* parent) : CDialogCnfComm(enableNext, kTemplateId, parent) {
  rtnTop_ = 0;
  OnClicked(kIdEnd, [this] { OnBnClickedEnd(); });
  OnClicked(kIdNext, [this] { EndDialog(1); });
}

void CDlgComm::OnBnClickedEnd() { CDialogCnfComm::OnClose(); }
