#pragma once

#include "operations/CAlertImg.h"
#include "operations/CComboBaud.h"
#include "operations/CComboCtrlId.h"
#include "operations/CComboPort.h"
#include "operations/CDialogCnfComm.h"

// The Comms Setting page of the main window. Escape on the page ends the
// program; a refused controller sends the operator back to the top.
class CPageComm : public CDialogCnfComm {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 133;

  explicit CPageComm(QWidget* parent);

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
