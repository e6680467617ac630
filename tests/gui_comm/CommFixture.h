#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/CIniRw.h"
#include "link/CComport.h"
#include "link/SendStatus.h"
#include "operations/CDialogCnfComm.h"
#include "operations/RegisteredMessages.h"
#include "platform/QtMessageDispatcher.h"
#include "platform/StringTable.h"
#include "tests/data_catalog/TempProgramFolder.h"
#include "tests/support/ScriptedPrompt.h"
#include "tools/sim/SimServer.h"

// One QApplication for the test program.
class QtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "vmq-data-writer";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

// Registered once for the whole test program, whichever file includes this.
inline ::testing::Environment* const g_qtAppEnvironment = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// A program folder of its own, the simulated controller on a pseudo-terminal
// linked as a COM port there, a scripted operator, and a main-window
// switchboard that routes the registered messages as the main window does.
class CommFixture : public ::testing::Test {
 protected:
  static constexpr int kPort = 3;

  void SetUp() override {
    StringTable::SetLanguage(Language::English);
    CDialogCom::ResetConnection();
    port_.SetProgramFolder(folder_.Path());
    SetMessageDispatcher(&dispatcher_);
    dispatcher_.SetHandler([this](MessageId m, WParam w, LParam l) { return Route(m, w, l); });
  }

  void TearDown() override {
    dispatcher_.SetHandler({});
    port_.Close();
    if (sim_) sim_->Stop();
    SetMessageDispatcher(nullptr);
    CDialogCom::ResetConnection();
  }

  // The controller at `id` and `baud` (any ID outside 1 to 32 never answers a scan).
  void StartController(int id, int baud, int sv = 300, int apl = 20099, std::vector<SimFault> faults = {}) {
    SimConfig config;
    config.faults = std::move(faults);
    config.id = id;
    config.baud = baud;
    config.sv = sv;
    config.apl = apl;
    std::string error;
    sim_ = SimServer::CreatePty(config, &error);
    ASSERT_TRUE(sim_) << error;
    sim_->Start();
    LinkPort(kPort, sim_->Path());
  }

  void LinkPort(int number, const std::string& device) {
    const std::filesystem::path ports = std::filesystem::path(folder_.Path()) / "System" / "ports";
    std::filesystem::create_directories(ports);
    std::filesystem::create_symlink(device, ports / ("COM" + std::to_string(number)));
  }

  std::string SettingsPath() const { return folder_.Path() + "System/CommunicationSetting.ini"; }

  // Writes the settings file: lines "KEY=value".
  void WriteSettings(const std::vector<std::string>& lines) {
    std::filesystem::create_directories(folder_.Path() + "System");
    std::string text = "[COMMUNICATION_SETTING]\n";
    for (const std::string& line : lines) text += line + "\n";
    TempProgramFolder::WriteText(SettingsPath(), text);
  }

  // The settings file of a manual check at `id` and `baud` on COM3, with `extra` lines.
  void WriteManualSettings(int id, int baud, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {"COM_PORT=3", "COM_SELECT=0", "COM_BITRATE=" + std::to_string(baud),
                                      "COM_CONNECTION_ID=" + std::to_string(id)};
    lines.insert(lines.end(), extra.begin(), extra.end());
    WriteSettings(lines);
  }

  // A communication screen opened as a window of its own (OnInitDialog has run).
  template <class Screen, class... Args>
  static std::unique_ptr<Screen> Open(Args... args) {
    auto screen = std::make_unique<Screen>(args..., nullptr);
    screen->CreatePopup(nullptr);
    return screen;
  }

  static void Click(DialogBase& dialog, int id) {
    QTest::mouseClick(dialog.ItemAs<QAbstractButton>(id), Qt::LeftButton);
  }

  static std::string Text(const DialogBase& dialog, int id) { return dialog.GetItemText(id); }

  // The port, baud rate and ID that a screen shows.
  using Shown = std::vector<std::string>;
  static Shown ShownSettings(const DialogBase& dialog) {
    return {Text(dialog, CDialogCnfComm::kIdPort), Text(dialog, CDialogCnfComm::kIdBaud),
            Text(dialog, CDialogCnfComm::kIdCtrlId)};
  }

  // Check communication, then waits until the check has ended.
  static bool RunCheck(CDialogCnfComm& dialog, int timeoutMs = 20000) {
    Click(dialog, CDialogCnfComm::kIdCheck);
    return WaitForCheckEnd(dialog, timeoutMs);
  }

  // Waits until the check has ended: no exchange and Next enabled.
  static bool WaitForCheckEnd(CDialogCnfComm& dialog, int timeoutMs) {
    return QTest::qWaitFor(
        [&] { return !dialog.GetModbus() && !dialog.GetProgress() && dialog.IsItemEnabled(CDialogCnfComm::kIdNext); },
        timeoutMs);
  }

  // The frames the simulator has read, once it has read `count` of them: when
  // a check ends on time-outs, it may still be reading the last transmission.
  std::vector<std::vector<std::uint8_t>> FramesRead(std::size_t count) {
    const bool readAll = QTest::qWaitFor([&] { return sim_->Received().size() >= count; }, 5000);
    EXPECT_TRUE(readAll) << sim_->Received().size() << " of " << count << " frames read";
    return sim_->Received();
  }

  // Routing of the main window: opens and re-tunes the port, hands the
  // exchange's messages to their owner, records what it was told.
  LResult Route(MessageId message, WParam wParam, LParam lParam) {
    auto* owner = reinterpret_cast<CDialogCom*>(lParam);
    if (message == WM_OPENPORT || message == WM_REOPENPORT) {
      const auto* settings = reinterpret_cast<const PortSettings*>(wParam);
      tried_.push_back(*settings);
      auto* check = dynamic_cast<CDialogCnfComm*>(owner);
      if (message == WM_OPENPORT) {
        opens_++;
        if (handle_) port_.Close();
        handle_ = port_.Open(settings->port, settings->baudRate);
        check->OnPortOpened(&port_, handle_);
      } else {
        handle_ = failRetune_ ? PortHandle{} : port_.SetBaud(settings->baudRate, handle_);
        check->OnPortReopened(&port_, handle_);
      }
    } else if (message == WM_RECV_DATA) {
      owner->OnRecvData(reinterpret_cast<SendStatus*>(wParam));
    } else if (message == WM_SENDING) {
      const auto* status = reinterpret_cast<const SendStatus*>(wParam);
      if (status->attempt < 3 && status->error == 0)
        owner->OnSending(static_cast<int>(status->requestIndex), static_cast<int>(status->attempt));
      else
        owner->OnSendError(static_cast<int>(status->requestIndex), static_cast<int>(status->attempt),
                           static_cast<int>(status->error));
    } else if (message == WM_ABORT) {
      owner->EndComm();
    } else if (message == WM_SAVE_SVNO) {
      svNumbers_.push_back(static_cast<int>(lParam));
    } else if (message == WM_RTN_TOP) {
      returnsToTop_.push_back(wParam);
    }
    return 0;
  }

  // The text of the success message for these settings.
  static std::string CommOkText(int port, int id, int baud) {
    return "It is possible to communicate with the controller.\n[COM port]\n  COM" + std::to_string(port) +
           "\n[ID]\n  " + std::to_string(id) + "\n[Communication speed]\n  " + std::to_string(baud);
  }

  TempProgramFolder folder_;
  QtMessageDispatcher dispatcher_;
  CComport port_;
  PortHandle handle_{};
  ScriptedPrompt prompt_;
  std::unique_ptr<SimServer> sim_;
  std::vector<PortSettings> tried_;  // WM_OPENPORT and WM_REOPENPORT settings, in order
  int opens_ = 0;
  bool failRetune_ = false;  // the port cannot take the next candidate's rate
  std::vector<int> svNumbers_;
  std::vector<WParam> returnsToTop_;
};
