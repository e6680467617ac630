#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/PortSettings.h"
#include "operations/CDlgPrgress.h"
#include "operations/PortHandle.h"
#include "platform/DialogBase.h"

class CComport;
class CModbus;
struct SendStatus;

// The base of every dialog that runs an exchange with the controller. It
// owns at most one CModbus and one progress window at a time, keeps the
// phase of the running request group and the SV and APL numbers read, and
// holds the state of the connection in process-wide statics (UI thread only).
//
// The main window delivers the exchange's messages to the five virtual
// operations below. Enter is swallowed; Escape closes the dialog (OnClose).
// While the dialog has a progress window, closing it does nothing: the
// progress window's Cancel is the way out. When the dialog's window goes
// away, a running exchange is ended first.
class CDialogCom : public DialogBase {
  Q_OBJECT

 public:
  // Controller classes.
  static constexpr int kClassFull = 0;
  static constexpr int kClassBackupOnly = 1;
  static constexpr int kClassUnusable = 0x100;
  static constexpr int kClassNoSvNo = 0xF0F;
  static constexpr int kNoSvNo = 0xFFFF;

  CDialogCom(int templateId, QWidget* parent);
  ~CDialogCom() override;

  // ---- the five operations the main window calls ----
  virtual void OnRecvData(SendStatus* status);
  virtual void OnSendError(int index, int attempt, int error);
  virtual void OnSending(int index, int attempt);
  virtual void EndComm();
  // 0 to go on, non-zero to stop.
  virtual int CheckController();

  // ---- exchange ----
  void BeginComm(int group, int show, const std::string& text);
  void StartCommand(int group, int show, const std::string& text);
  void StartCommandEx(int group, int show, const std::string& text, const std::uint8_t* data);
  void SelectCommand(int group);
  void DeleteModbus();
  CModbus* GetModbus() const { return modbus_.get(); }
  // The dialog whose exchange runs now, or null.
  static CDialogCom* GetExchangeOwner();

  // ---- progress window ----
  void ShowProgress(int show, const std::string& text);
  void CloseProgress();
  void SetProgressRange(int total);
  void SetProgressText(const std::string& text);
  CDlgPrgress* GetProgress() const { return progress_.get(); }  // null when none

  // ---- the two communication-error boxes ----
  void ShowPortOpenError();
  void ShowNoCommError();

  int GetSvNo() const { return svNo_; }
  int GetAplNo() const { return aplNo_; }

  // ---- controller class ----
  // Sets the connection's class from the SV and APL numbers and returns it.
  static int ClassifyController(int svNo, int aplNo);
  static int GetControllerClass();
  static void SetControllerClass(int controllerClass);

  // ---- connection statics ----
  // Records a port the main window opened or re-tuned, with the settings in use,
  // and clears the port error flag.
  static void SetConnection(CComport* port, PortHandle handle, const PortSettings& settings);
  static CComport* GetPort();
  static PortHandle GetPortHandle();
  static int GetComPortNo();
  static int GetBaudRate();
  static int GetControllerId();
  static bool GetPortError();
  static void SetPortError(bool error);
  static int GetStepCounter();
  static void SetStepCounter(int step);
  static int GetProgressTotal();
  static void SetProgressTotal(int total);
  // Back to the state at program start (no port, class 0); for the main window's end and tests.
  static void ResetConnection();

  KeyAction PreTranslateKey(int qtKey) override;

 protected:
  void OnDestroy() override;
  bool CanClose() const override { return !progress_; }
  // Ends the exchange and the dialog with 3, and posts WM_RTN_TOP: the road
  // back to the top after a refused controller (return-to-top flag set).
  void ReturnToTop();

  // Phase of the running request group.
  int reg0CPhase_ = 0;   // 1 while group 2 runs, 2 while group 3 runs
  int encClrFlag_ = 0;   // group 5
  int dateCodeFlag_ = 0; // group 10
  int checkFlag_ = 0;    // group 11
  int writingFlag_ = 0;  // group 7 or 9
  // Data of group 2's write (bytes 0-1) and group 3's write (bytes 2-3).
  std::uint8_t reg0CData_[4] = {0x00, 200, 0x00, 1};
  std::uint8_t encClrData_[4] = {0, 0, 0, 0};  // both requests of group 5
  std::uint8_t dateCode_[2] = {0, 0};          // group 10
  int svNo_ = kNoSvNo;
  int aplNo_ = 0;
  int rtnTop_ = 0;  // set by derived constructors

 private:
  void CreateModbus(int group);

  std::unique_ptr<CModbus> modbus_;
  std::unique_ptr<CDlgPrgress> progress_;
};
