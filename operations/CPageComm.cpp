#include "operations/CPageComm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

CPageComm::CPageComm(QWidget* parent)
    : CDialogCnfComm(0, kTemplateId, parent),
      m_buttonNext(ItemAs<QAbstractButton>(kIdNext)),
      m_buttonInitialize(ItemAs<QAbstractButton>(kIdInitialize)),
      m_radioAuto(ItemAs<QAbstractButton>(kIdAuto)),
      m_radioManual(ItemAs<QAbstractButton>(kIdManual)),
      m_comboCtrlId(ItemAs<QComboBox>(kIdCtrlId)),
      m_comboBaudRate(ItemAs<QComboBox>(kIdBaud)),
      m_comboComPort(ItemAs<QComboBox>(kIdPort)) {
  BindControls(&m_comboCtrlId, &m_comboComPort, &m_comboBaudRate, m_buttonNext, m_buttonInitialize, m_radioAuto,
               m_radioManual, &m_radio);
  m_picture.Attach(ItemAs<QLabel>(kIdPicture));
  rtnTop_ = 1;
  MapCommonHandlers();
}

bool CPageComm::OnInitDialog() {
  CDialogCnfComm::OnInitDialog();
  LoadSettings();
  SetTexts();
  m_picture.SetImage();
  return true;
}

void CPageComm::OnClose() { CDialogCnfComm::OnClose(); }
