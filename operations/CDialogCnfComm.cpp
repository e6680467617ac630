/*
 * Runs the communication check. The main window opens the port on WM_OPENPORT, an echo test goes
 * out, then the SV and APL numbers are read and classified, and on success the settings are shown
 * and stored. In automatic mode each failed candidate advances the scan and WM_REOPENPORT re-tunes
 * the port, reusing the progress window, until a candidate answers or none is left. The scan,
 * combos and radios belong to this dialog; the port, ID and baud rate under test live in the
 * shared connection that StartCheck sets.
 */
#include "operations/CDialogCnfComm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

#include "data/CIniRw.h"
#include "link/CModbus.h"
#include "link/RequestGroupIds.h"
#include "link/SendStatus.h"
#include "operations/CCommLists.h"
#include "operations/RegisteredMessages.h"
#include "platform/IPrompt.h"
#include "platform/QtComboList.h"
#include "platform/StringTable.h"

using namespace RequestGroupIds;

namespace {

constexpr int kMsgCommOk = 1104;
constexpr int kStrComPort = 1105;
constexpr int kStrId = 1106;
constexpr int kStrSpeed = 1107;
constexpr int kMsgInitialized = 1110;
constexpr int kStrConfirming = 1500;
constexpr int kStrIdLabel = 117;

constexpr ControlText kTexts[] = {
    {0, 110},    {1014, 111}, {1013, 113}, {1003, 114}, {1004, 115}, {1015, 116},
    {1016, 117}, {1017, 118}, {1007, 119}, {1008, 120}, {1009, 121}, {1010, 122},
};

std::string S(int id) { return StringTable::Load(id); }

// The dialog pointer travels as lParam of WM_OPENPORT and WM_REOPENPORT.
LParam Self(CDialogCom* dialog) { return reinterpret_cast<LParam>(dialog); }

// WM_CLOSE to the main window: the program ends.
void PostMainWindowClose() {
  if (DialogBase* main = DialogBase::MainWindow()) main->PostClose();
}

}  // namespace

CDialogCnfComm::CDialogCnfComm(int enableNext, int templateId, QWidget* parent)
    : CDialogCom(templateId, parent),
      m_next(ItemAs<QAbstractButton>(kIdNext)),
      m_initialize(ItemAs<QAbstractButton>(kIdInitialize)),
      m_auto(ItemAs<QAbstractButton>(kIdAuto)),
      m_manual(ItemAs<QAbstractButton>(kIdManual)),
      m_comboId(ItemAs<QComboBox>(kIdCtrlId)),
      m_comboBaud(ItemAs<QComboBox>(kIdBaud)),
      m_comboPort(ItemAs<QComboBox>(kIdPort)),
      m_enableNext(enableNext) {
  // Only binds the control here; the image is built in OnInitDialog.
  m_picture.Attach(ItemAs<QLabel>(kIdPicture));
  MapHandlers();
}

CDialogCnfComm::~CDialogCnfComm() = default;

void CDialogCnfComm::MapHandlers() {
  OnClicked(kIdAuto, [this] { OnBnClickedAutoManual(kIdAuto); });
  OnClicked(kIdManual, [this] { OnBnClickedAutoManual(kIdManual); });
  OnClicked(kIdInitialize, [this] { OnBnClickedInitialize(); });
  OnClicked(kIdCheck, [this] { OpenPort(); });
  // Leaving an editable combo snaps its text to the matching item, else item 0, so DecimalOf later
  // reads a listed value.
  OnKillFocus(kIdCtrlId, [this] { SelectComboText(m_comboId.Box()); });
  OnKillFocus(kIdBaud, [this] { SelectComboText(m_comboBaud.Box()); });
}

bool CDialogCnfComm::OnInitDialog() {
  CDialogCom::OnInitDialog();
  LoadSettings();
  SetTexts();
  m_picture.SetImage();
  return true;
}

void CDialogCnfComm::SetTexts() {
  SetItemTexts(kTexts);
}

// ---- settings ----

void CDialogCnfComm::LoadSettings() {
  const int port = CIniRw::GetComPort();  // creates the file with the defaults when missing
  const int baud = CIniRw::GetComBitrate();
  const int id = CIniRw::GetConnectionId();
  const int select = CIniRw::GetComSelect();
  // useRegistry 1 rebuilds the port list from the port map on every load.
  m_comboPort.Fill(1, port);
  m_comboBaud.Fill(baud);
  m_comboId.Fill(id, CCommLists::kFirstId, CCommLists::kLastId);
  // A stored select of 0 means manual; any other value means automatic.
  SetManualMode(select == 0 ? 1 : 0);
  // Next starts as the constructor flag says; only EnableNext turns it on later.
  m_next->setEnabled(m_enableNext != 0);
  // The scan goes back to the first candidate, ID item 0 at baud item 0.
  m_scan.Reset();
}

void CDialogCnfComm::SaveSettings() {
  // Auto is stored as select 1, the opposite of the 0 that LoadSettings reads as manual.
  const int autoSelected = IsAutoSelected() ? 1 : 0;
  m_radio = autoSelected ? 0 : 1;
  CIniRw::SetComSelect(autoSelected);
  // The port comes from the shared connection, the one of the check that just answered, not from
  // the combo.
  CIniRw::SetComPort(GetComPortNo());
  // The ID and baud rate are written only in manual mode.
  if (!autoSelected) {
    CIniRw::SetComBitrate(GetBaudRate());
    CIniRw::SetConnectionId(GetControllerId());
  }
  // An existing value is kept; only a missing key gets 1.
  if (!CIniRw::IsKeyPresent(CIniRw::kEncClr)) CIniRw::SetEncClr(1);
}

void CDialogCnfComm::GetSettings(PortSettings* out) {
  // For example, COM7 gives 7, and the not-available text gives 0.
  out->port = CCommLists::PortNumberOf(m_comboPort.GetWindowText());
  if (IsAutoSelected()) {
    // Auto mode reads the items at the scan indexes; ID index 2, for example, reads the third ID
    // item.
    out->id = GetIdAt(m_scan.IdIndex());
    out->baudRate = GetBaudAt(m_scan.BaudIndex());
  } else {
    // Manual mode reads the edit text, not the selected item.
    out->id = CCommLists::DecimalOf(m_comboId.GetWindowText());
    out->baudRate = CCommLists::DecimalOf(m_comboBaud.GetWindowText());
  }
}

int CDialogCnfComm::GetBaudAt(int index) { return CCommLists::DecimalOf(m_comboBaud.GetLBText(index)); }

int CDialogCnfComm::GetIdAt(int index) { return CCommLists::DecimalOf(m_comboId.GetLBText(index)); }

// ---- controls ----

bool CDialogCnfComm::IsAutoSelected() const { return m_auto && m_auto->isChecked(); }

void CDialogCnfComm::SetManualMode(int manual) {
  m_radio = manual;
  (manual ? m_manual : m_auto)->setChecked(true);  // the other radio of the group clears
  // The combos and Initialize can be used only in manual mode.
  m_comboBaud.Box()->setEnabled(manual != 0);
  m_comboId.Box()->setEnabled(manual != 0);
  m_initialize->setEnabled(manual != 0);
}

void CDialogCnfComm::OnBnClickedAutoManual(unsigned) { SetManualMode(m_auto->isChecked() ? 0 : 1); }

void CDialogCnfComm::OnBnClickedInitialize() {
  // Reloads from the settings file, which drops unsaved edits and resets the scan.
  LoadSettings();
  ShowMessage(kMsgInitialized, MbIcon::Information);
}

void CDialogCnfComm::SelectComboText(QComboBox* combo) {
  QtComboList list(combo);
  CCommLists::SelectText(list);
}

void CDialogCnfComm::EnableNext() { m_next->setEnabled(true); }

void CDialogCnfComm::OnClose() {
  EndDialog(0);
  PostMainWindowClose();
}

// ---- the check ----

void CDialogCnfComm::OpenPort() {
  // Every check restarts the scan at its first candidate.
  m_scan.Reset();
  PortSettings settings{};
  GetSettings(&settings);
  if (GetModbus()) return;  // a check is running
  GetMessageDispatcher()->Send(WM_OPENPORT, reinterpret_cast<WParam>(&settings), Self(this));
}

void CDialogCnfComm::OnPortOpened(CComport* port, PortHandle handle) {
  // Next is enabled so the user can go on after a failed open.
  if (!IsPortOpen(handle)) {
    ShowPortOpenError();
    EnableNext();
    return;
  }
  // 1: a new progress window is opened for the check.
  StartCheck(port, handle, 1);
}

void CDialogCnfComm::OnPortReopened(CComport* port, PortHandle handle) {
  if (!IsPortOpen(handle)) {
    EndComm();
    ShowPortOpenError();  // Next stays as it was
    return;
  }
  // 0: BeginComm opens no window, so the one of the scan stays.
  StartCheck(port, handle, 0);
}

void CDialogCnfComm::StartCheck(CComport* port, PortHandle handle, int newProgressWindow) {
  PortSettings settings{};
  GetSettings(&settings);
  // The shared connection gets this candidate's port, ID and baud rate before BeginComm checks the
  // port.
  SetConnection(port, handle, settings);
  BeginComm(kGroupEcho, newProgressWindow, ProgressText(settings.id));
}

std::string CDialogCnfComm::ProgressText(int id) const {
  // For example, ID 5 gives the confirming text, a space, the ID label and 5.
  return S(kStrConfirming) + " " + S(kStrIdLabel) + std::to_string(id);
}

// For example, 32 IDs times 6 rates gives 192 candidates.
int CDialogCnfComm::CandidateCount() const { return m_comboId.GetCount() * m_comboBaud.GetCount(); }

int CDialogCnfComm::NextCandidate() { return m_scan.Next(m_comboId.GetCount(), m_comboBaud.GetCount()); }

void CDialogCnfComm::OnRecvData(SendStatus* status) {
  // SelectCommand sets checkFlag_ only for the check group, so a reply while it is clear answers
  // the echo test.
  if (!checkFlag_) {  // the echo test answered: read the SV and APL numbers
    // The same exchange switches group; StartCommand replaces the progress window with one that
    // has an empty text.
    StartCommand(kGroupCheck, 1, std::string());
    return;
  }
  if (status->requestIndex == 0) {
    // The low bytes of the first two values form the number high byte first; 0x01 and 0x2C give
    // 300.
    svNo_ = static_cast<int>(((status->values[0] & 0xFFu) << 8) | (status->values[1] & 0xFFu));
    // That was the reply to the first request, so the APL request goes out next.
    if (CModbus* exchange = GetModbus()) exchange->SendNext();
    return;
  }
  // The second reply gives the APL number as its whole first value.
  aplNo_ = static_cast<int>(status->values[0]);
  ClassifyController(svNo_, aplNo_);
  // Passing the total as the index fills the bar.
  CDialogCom::OnSending(GetProgressTotal(), 0);  // 100 %
  // The settings are stored before EndComm reports svNo_ to the main window.
  ShowCommOk();
  EndComm();
  // CheckController shows its warning before the return to top.
  if (CheckController() != 0 && rtnTop_) ReturnToTop();
}

void CDialogCnfComm::OnSending(int index, int attempt) {
  // In automatic mode the bar counts candidates, not requests.
  if (IsAutoSelected())
    ShowScanStep(attempt);
  else
    CDialogCom::OnSending(index, attempt);
}

void CDialogCnfComm::ShowScanStep(int attempt) {
  // Positions count scan candidates, also in the window of the SV and APL
  // reading: the range is set before the window shows a step.
  SetProgressRange(CandidateCount());
  // For example, the third candidate with 6 rates shows position 3 of the range.
  CDialogCom::OnSending(m_scan.Position(m_comboBaud.GetCount()), attempt);
}

void CDialogCnfComm::OnSendError(int index, int attempt, int error) {
  const bool autoSelected = IsAutoSelected();
  // In automatic mode the scan advances on every error, also when the request was not written.
  const int exhausted = autoSelected ? NextCandidate() : 0;
  // A request that was not written ends the check at once, in either mode.
  if (error) {
    EndComm();
    ShowPortOpenError();
    EnableNext();
    return;
  }
  if (autoSelected && !exhausted) {
    // Only the exchange stops; the progress window stays for the next candidate.
    DeleteModbus();
    PortSettings settings{};
    GetSettings(&settings);  // the next candidate
    SetProgressText(ProgressText(settings.id));
    ShowScanStep(0);
    // The main window re-tunes the port and then calls OnPortReopened.
    GetMessageDispatcher()->Send(WM_REOPENPORT, reinterpret_cast<WParam>(&settings), Self(this));
    return;
  }
  // In manual mode, or with no candidate left, the bar shows the failing request, then no
  // communication is reported.
  CDialogCom::OnSending(index, attempt);
  EndComm();
  ShowNoCommError();
  EnableNext();
}

void CDialogCnfComm::ShowCommOk() {
  PortSettings s{};
  GetSettings(&s);
  // For example, port 3, ID 1 and 9600 give the OK text, then the port label with COM3 below it,
  // and so on.
  const std::string text = S(kMsgCommOk) + "\n" + S(kStrComPort) + "\n  COM" + std::to_string(s.port) + "\n" +
                           S(kStrId) + "\n  " + std::to_string(s.id) + "\n" + S(kStrSpeed) + "\n  " +
                           std::to_string(s.baudRate);
  ShowMessageText(text, kMsgCommOk, MbIcon::Information);
  SaveSettings();
  EnableNext();
}
