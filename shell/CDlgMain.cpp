/*
 * Runs the main window: a three-page tab control, the agreement and comm settings dialogs at
 * start-up, and a router for registered messages. The constructor installs Route as the
 * dispatcher's handler and the destructor removes it. Messages from the communication code reach
 * the On* handlers with WParam carrying a settings or status pointer and LParam the owning
 * CDialogCom, except in OnSaveSvno. The serial port and its handle live here: the port handlers
 * open it and change its baud rate, and ClosePort ends any running exchange before closing it.
 */
#include "shell/CDlgMain.h"

#include <QAction>
#include <QTabWidget>

#include "link/SendStatus.h"
#include "operations/CDialogCnfComm.h"
#include "operations/CDialogCom.h"
#include "operations/CDlgComm.h"
#include "operations/CPageComm.h"
#include "operations/RegisteredMessages.h"
#include "platform/StringTable.h"
#include "shell/CDlgAgree.h"
#include "shell/CDlgDtl.h"
#include "shell/CDlgPwd.h"

namespace {

constexpr int kTitle = 200;
constexpr int kPasswordItem = 620;

// A zero LParam gives nullptr, which every handler checks before use.
CDialogCom* Owner(LParam lParam) { return reinterpret_cast<CDialogCom*>(lParam); }

using Handler = LResult (CDlgMain::*)(WParam, LParam);
struct Route {
  const MessageId* message;
  Handler handler;
};
// Ids are read through pointers at each lookup, so the table takes their values then and not at
// static initialisation.
const Route kRoutes[] = {
    {&WM_OPENPORT, &CDlgMain::OnOpenPort},   {&WM_REOPENPORT, &CDlgMain::OnReopenPort},
    {&WM_RECV_DATA, &CDlgMain::OnRecvData},  {&WM_SENDING, &CDlgMain::OnSending},
    {&WM_ABORT, &CDlgMain::OnAbort},         {&WM_SAVE_SVNO, &CDlgMain::OnSaveSvno},
    {&WM_RTN_TOP, &CDlgMain::OnRtnTop},
};

}  // namespace

const TabPageInfo CDlgMain::kPages[3] = {
    {0, 201, 18, 30},  // Function
    {1, 202, 8, 30},   // Comms Setting
    {2, 203, 12, 30},  // Help
};

CDlgMain::CDlgMain() : DialogBase(kTemplateId, nullptr), icon_(QStringLiteral(":/icons/128.png")) {
  tab_.Attach(ItemAs<QTabWidget>(kIdTab));
  pageComm_ = std::make_unique<CPageComm>(nullptr);
  SetMainWindow(this);
  if (IMessageDispatcher* dispatcher = GetMessageDispatcher())
    dispatcher->SetHandler([this](MessageId m, WParam w, LParam l) { return Route(m, w, l); });
}

CDlgMain::~CDlgMain() {
  if (IMessageDispatcher* dispatcher = GetMessageDispatcher()) dispatcher->SetHandler(nullptr);
  // Cleared only while it is still this window, so another window's registration is kept.
  if (MainWindow() == this) SetMainWindow(nullptr);
}

LResult CDlgMain::Route(MessageId message, WParam wParam, LParam lParam) {
  for (const auto& route : kRoutes)
    if (*route.message == message) return (this->*route.handler)(wParam, lParam);
  // A message with no route gets 0.
  return 0;
}

// ---- start-up ----

bool CDlgMain::OnInitDialog() {
  AddSystemMenu();
  InitTabs();
  CDlgAgree agree(nullptr);
  // Any result but kIdOk ends the main window with 0 before the comm settings run.
  if (agree.DoModal() != kIdOk) {
    EndDialog(0);
    return true;
  }
  RunCommSettings(0);
  UpdateFuncButtons();
  return true;
}

void CDlgMain::AddSystemMenu() {
  // The desktop offers no window menu to extend: the item sits in the
  // window's right-click menu, over the tab bar and every page, and on Alt+P.
  auto* password = new QAction(QString::fromStdString(StringTable::Load(kPasswordItem)), this);
  password->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
  password->setShortcutContext(Qt::WindowShortcut);
  connect(password, &QAction::triggered, this, [this] { OnSysCommand(kCmdPassword); });
  addAction(password);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  setWindowIcon(icon_);
}

void CDlgMain::InitTabs() {
  SetWindowText(StringTable::Load(kTitle));
  // This order matches kPages and the tab indices that OnTcnSelchangeTab tests: 0 functions, 1
  // comm settings.
  DialogBase* pages[3] = {&pageFunc_, pageComm_.get(), &pageHelp_};
  for (int i = 0; i < 3; ++i) {
    pages[i]->CreatePage(this);
    pages[i]->setContextMenuPolicy(Qt::NoContextMenu);  // right-clicks go on to the window's menu
    tab_.AddPage(kPages[i], pages[i]);
  }
  connect(tab_.Control(), &QTabWidget::currentChanged, this, [this](int) { OnTcnSelchangeTab(nullptr, nullptr); });
  // Called once directly, because connecting does not fire for the tab already shown.
  OnTcnSelchangeTab(nullptr, nullptr);
}

void CDlgMain::RunCommSettings(int enableNext) {
  CDlgComm comm(enableNext, nullptr);
  comm.DoModal();
  // After the modal dialog closes, tab 0 is selected and the handler runs to refresh its buttons
  // before the window shows.
  tab_.SelectTab(0);
  OnTcnSelchangeTab(nullptr, nullptr);
  show();
}

void CDlgMain::UpdateFuncButtons() {
  const int cls = CDialogCom::GetControllerClass();
  // kClassNoSvNo disables all three buttons. Every other class enables them: full shows all three,
  // backup-only shows only the third, and any other class shows none.
  if (cls == CDialogCom::kClassNoSvNo) {
    pageFunc_.EnableButtons(0, 0, 0);
    return;
  }
  pageFunc_.EnableButtons(1, 1, 1);
  const int show = CPageFunc::kShow;
  const int hide = CPageFunc::kHide;
  if (cls == CDialogCom::kClassFull)
    pageFunc_.ShowButtons(show, show, show);
  else if (cls == CDialogCom::kClassBackupOnly)
    pageFunc_.ShowButtons(hide, hide, show);
  else
    pageFunc_.ShowButtons(hide, hide, hide);
}

void CDlgMain::OnTcnSelchangeTab(void*, long* result) {
  // A running exchange keeps its page: the tab bar goes back at once.
  if (CDialogCom::GetExchangeOwner()) return tab_.SelectTab(tab_.GetCurrentTab());
  const int current = tab_.GetCurSel();
  if (current == 0) UpdateFuncButtons();
  // The comm page reloads its settings each time it is chosen.
  if (current == 1) pageComm_->LoadSettings();
  tab_.OnSelChange(result);
}

void CDlgMain::OnSysCommand(unsigned command) {
  // 0x20, "Password(&P)": the maker setup, behind the access code.
  if (command != kCmdPassword) return;
  CDlgPwd password(nullptr);
  // The maker setup opens only when the password dialog returns kIdOk.
  if (password.DoModal() != kIdOk) return;
  CDlgDtl makerSetup(nullptr);
  makerSetup.DoModal();
}

// ---- registered messages ----

LResult CDlgMain::OnOpenPort(WParam wParam, LParam lParam) {
  const auto* settings = reinterpret_cast<const PortSettings*>(wParam);
  // The dynamic_cast gives null when the owner is not a CDialogCnfComm; the port is still opened,
  // with no one told.
  auto* requester = dynamic_cast<CDialogCnfComm*>(Owner(lParam));
  // Ends a running exchange and closes any open port before the new one opens.
  ClosePort();
  portHandle_ = port_.Open(settings->port, settings->baudRate);
  if (requester) requester->OnPortOpened(&port_, portHandle_);
  return 0;
}

LResult CDlgMain::OnReopenPort(WParam wParam, LParam lParam) {
  const auto* settings = reinterpret_cast<const PortSettings*>(wParam);
  auto* requester = dynamic_cast<CDialogCnfComm*>(Owner(lParam));
  // The baud rate changes on the open handle, without a close.
  portHandle_ = port_.SetBaud(settings->baudRate, portHandle_);
  if (requester) requester->OnPortReopened(&port_, portHandle_);
  return 0;
}

LResult CDlgMain::OnRecvData(WParam wParam, LParam lParam) {
  if (CDialogCom* owner = Owner(lParam)) owner->OnRecvData(reinterpret_cast<SendStatus*>(wParam));
  return 0;
}

LResult CDlgMain::OnSending(WParam wParam, LParam lParam) {
  const auto* status = reinterpret_cast<const SendStatus*>(wParam);
  CDialogCom* owner = Owner(lParam);
  if (!owner) return 0;
  const int index = static_cast<int>(status->requestIndex);
  const int attempt = static_cast<int>(status->attempt);
  // Attempts 0 to 2 without an error report progress; attempt 3 or later, or any error, goes to
  // OnSendError. Attempt 3 with error 0 reports error 0.
  if (status->attempt < 3 && status->error == 0)
    owner->OnSending(index, attempt);
  else
    owner->OnSendError(index, attempt, static_cast<int>(status->error));
  return 0;
}

LResult CDlgMain::OnAbort(WParam, LParam lParam) {
  if (CDialogCom* owner = Owner(lParam)) owner->EndComm();
  return 0;
}

LResult CDlgMain::OnSaveSvno(WParam, LParam lParam) {
  // Here LParam carries the SV number itself, not an owner pointer.
  pageFunc_.SetSvNo(static_cast<int>(lParam));
  return 0;
}

LResult CDlgMain::OnRtnTop(WParam, LParam) {
  // The window stays hidden while the comm settings run modally; RunCommSettings shows it again.
  HideWindow();
  RunCommSettings(1);
  return 0;
}

// ---- keys and shutdown ----

DialogBase::KeyAction CDlgMain::PreTranslateKey(int qtKey) {
  return SwallowEnterCloseOnEscape(qtKey);
}

void CDlgMain::ClosePort() {
  // An exchange still running is ended before its port goes away.
  if (CDialogCom* owner = CDialogCom::GetExchangeOwner()) owner->EndComm();
  // Without a handle there is nothing to close, though a running exchange has still been ended.
  if (!portHandle_) return;
  port_.Close();
  portHandle_ = nullptr;
}

void CDlgMain::OnClose() {
  // The port is closed before the dialog ends with kIdCancel.
  ClosePort();
  EndDialog(kIdCancel);
}
