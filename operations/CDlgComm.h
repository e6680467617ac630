#pragma once

#include "operations/CAlertImg.h"
#include "operations/CComboBaud.h"
#include "operations/CComboCtrlId.h"
#include "operations/CComboPort.h"
#include "operations/CDialogCnfComm.h"

// The communication dialog the main window runs at start-up and after a
// return to the top: End ends the program, Next goes on to the main window.
class CDlgComm : public CDialogCnfComm {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 139;

  // enableNext: 0 at start-up (Next waits for a check), 1 after a return to the top.
  CDlgComm(int enableNext, QWidget* parent);
  // End: ends the dialog with 0 and closes the main window.
  void OnBnClickedEnd();

 protected:
  bool OnInitDialog() override;
  void OnClose() override;

 private:
  CAlertImg m_picture;
  QAbstractButton* m_buttonNext;
  QAbstractButton* m_buttonInitialize;
  QAbstractButton* m_radioAuto;
  QAbstractButton* m_radioManual;
  int m_radio = 1;  // 0 Auto, 1 Manual
  CComboCtrlId m_comboCtrlId;
  CComboBaud m_comboBaudRate;
  CComboPort m_comboComPort;
};
