#pragma once

#include "operations/CAlertImg.h"
#include "operations/CComboBaud.h"
#include "operations/CComboCtrlId.h"
#include "operations/CComboPort.h"
#include "operations/CDialogCnfComm.h"

// The communication dialog of the selection screens, closed by OK. A
// refused controller sends the operator back to the top (code 3).
class CDlgComm2 : public CDialogCnfComm {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 137;

  explicit CDlgComm2(QWidget* parent);

 protected:
  bool OnInitDialog() override;
  // The close box and Escape close only this dialog, with 2.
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
