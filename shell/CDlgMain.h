#pragma once

#include <QIcon>
#include <memory>

#include "link/CComport.h"
#include "platform/DialogBase.h"
#include "platform/IMessageDispatcher.h"
#include "shell/CPageFunc.h"
#include "shell/CPageHelp.h"
#include "shell/CTabOpe.h"
#include "shell/TabPageInfo.h"

class CDialogCnfComm;

// The main window: the tab control with the Function, Comms Setting and Help
// pages, the one serial port and the handle of the open port. Every
// registered message comes here and goes on to the dialog concerned, the
// port or the Function page. At start it runs the terms dialog and the
// start-up communication dialog before it shows itself.
class CDlgMain : public DialogBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 102;
  static constexpr int kIdTab = 1000;
  static constexpr unsigned kCmdPassword = 0x20;
  static const TabPageInfo kPages[3];

  CDlgMain();
  ~CDlgMain() override;

  void AddSystemMenu();
  void InitTabs();
  void RunCommSettings(int enableNext);
  void UpdateFuncButtons();
  void OnTcnSelchangeTab(void* notification, long* result);
  // The window-menu commands; 0x20 is "Password(&P)".
  void OnSysCommand(unsigned command);

  // The seven registered messages; each returns 0.
  LResult OnOpenPort(WParam wParam, LParam lParam);
  LResult OnReopenPort(WParam wParam, LParam lParam);
  LResult OnRecvData(WParam wParam, LParam lParam);
  LResult OnSending(WParam wParam, LParam lParam);
  LResult OnAbort(WParam wParam, LParam lParam);
  LResult OnSaveSvno(WParam wParam, LParam lParam);
  LResult OnRtnTop(WParam wParam, LParam lParam);

  CTabOpe& Tab() { return tab_; }
  CPageFunc& PageFunc() { return pageFunc_; }
  CDialogCnfComm* PageComm() { return pageComm_.get(); }
  CPageHelp& PageHelp() { return pageHelp_; }
  CComport& Port() { return port_; }
  PortHandle GetPortHandle() const { return portHandle_; }

  KeyAction PreTranslateKey(int qtKey) override;

 protected:
  bool OnInitDialog() override;
  void OnClose() override;

 private:
  LResult Route(MessageId message, WParam wParam, LParam lParam);
  void ClosePort();

  // The port object outlives the pages, whose exchanges stop on it.
  CComport port_;
  CTabOpe tab_;
  PortHandle portHandle_ = nullptr;
  QIcon icon_;
  CPageFunc pageFunc_;
  std::unique_ptr<CDialogCnfComm> pageComm_;
  CPageHelp pageHelp_;
};
