#pragma once

#include <string>

#include "link/PortSettings.h"
#include "operations/CAlertImg.h"
#include "operations/CComboBaud.h"
#include "operations/CComboCtrlId.h"
#include "operations/CComboPort.h"
#include "operations/CCommScan.h"
#include "operations/CDialogCom.h"

class QAbstractButton;
class QComboBox;

// The communication setup and check shared by the start-up communication
// dialog, the communication dialog of the selection screens and the Comms
// Setting page: the port, ID and baud rate, a manual check of exactly these
// or an automatic scan over every ID and baud rate on the chosen port, and
// on success the settings stored in the settings file.
//
// The three screens share one layout of controls: the constructor binds
// them from the template and maps their handlers; a screen adds only its
// closing buttons and its return-to-top flag.
class CDialogCnfComm : public CDialogCom {
  Q_OBJECT

 public:
  // Control ids shared by the three screens.
  static constexpr int kIdPort = 1002;
  static constexpr int kIdAuto = 1003;
  static constexpr int kIdManual = 1004;
  static constexpr int kIdCtrlId = 1005;
  static constexpr int kIdBaud = 1006;
  static constexpr int kIdInitialize = 1007;
  static constexpr int kIdCheck = 1008;
  static constexpr int kIdEnd = 1009;
  static constexpr int kIdNext = 1010;
  static constexpr int kIdPicture = 1011;
  static constexpr int kIdOk = 1012;
  static constexpr int kIdModeGroup = 1013;
  static constexpr int kIdPortGroup = 1014;
  static constexpr int kIdNote = 1015;
  static constexpr int kIdIdLabel = 1016;
  static constexpr int kIdBaudLabel = 1017;

  CDialogCnfComm(int enableNext, int templateId, QWidget* parent);
  ~CDialogCnfComm() override;

  void SetTexts();
  void LoadSettings();
  void SaveSettings();
  void GetSettings(PortSettings* out);
  int GetBaudAt(int index);
  int GetIdAt(int index);
  void SetManualMode(int manual);
  void OnBnClickedAutoManual(unsigned id);
  void OnBnClickedInitialize();
  void SelectComboText(QComboBox* combo);
  // The Check communication button: starts a check.
  void OpenPort();
  // Called by the main window on WM_OPENPORT and WM_REOPENPORT.
  void OnPortOpened(CComport* port, PortHandle handle);
  void OnPortReopened(CComport* port, PortHandle handle);
  // Advances the scan; 1 when no candidate is left.
  int NextCandidate();
  void ShowCommOk();

  void OnRecvData(SendStatus* status) override;
  void OnSendError(int index, int attempt, int error) override;
  void OnSending(int index, int attempt) override;

  bool IsAutoSelected() const;
  const CCommScan& Scan() const { return m_scan; }

 protected:
  // Loads the settings, then the texts and the picture.
  bool OnInitDialog() override;
  // The close box, Alt+F4 and Escape of the start-up dialog and the page:
  // ends the screen with 0 and closes the main window, which ends the program.
  void OnClose() override;

  CAlertImg m_picture;

 private:
  // Starts the echo test on a port just opened or re-tuned.
  void StartCheck(CComport* port, PortHandle handle, int newProgressWindow);
  std::string ProgressText(int id) const;
  // Moves the progress window to the candidate under test.
  void ShowScanStep(int attempt);
  int CandidateCount() const;
  void EnableNext();

  void MapHandlers();

  CCommScan m_scan;
  int m_radio = 1;  // 0 Auto, 1 Manual
  QAbstractButton* m_next;
  QAbstractButton* m_initialize;
  QAbstractButton* m_auto;
  QAbstractButton* m_manual;
  CComboCtrlId m_comboId;
  CComboBaud m_comboBaud;
  CComboPort m_comboPort;
  int m_enableNext;
};
