#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "link/SendStatus.h"
#include "operations/CDialogCom.h"
#include "operations/RegisteredMessages.h"
#include "platform/StringTable.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

// A program folder of its own, the simulated controller on a pseudo-terminal
// with the connection statics pointing at it, a scripted operator, and a
// switchboard that routes the registered messages as the main window does and
// records what the main window would have been told.
class BackupFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    StringTable::SetLanguage(Language::English);
    CDialogCom::ResetConnection();
    CDialogCom::SetControllerClass(CDialogCom::kClassFull);
    GetMessageDispatcher()->SetHandler([this](MessageId m, WParam w, LParam l) { return Route(m, w, l); });
  }

  void TearDown() override {
    line_.reset();
    GetMessageDispatcher()->SetHandler({});
    CDialogCom::ResetConnection();
  }

  // The controller, connected as after a good communication check.
  SimServer& Connect(SimConfig config = {}) {
    line_.reset();  // the old line's end resets the connection statics
    line_ = std::make_unique<SimulatedLine>(config);
    EXPECT_TRUE(line_->Ok());
    return line_->Sim();
  }

  LResult Route(MessageId message, WParam wParam, LParam lParam) {
    auto* owner = reinterpret_cast<CDialogCom*>(lParam);
    if (message == WM_RECV_DATA) {
      owner->OnRecvData(reinterpret_cast<SendStatus*>(wParam));
    } else if (message == WM_SENDING) {
      const auto* status = reinterpret_cast<const SendStatus*>(wParam);
      const int index = static_cast<int>(status->requestIndex);
      const int attempt = static_cast<int>(status->attempt);
      if (status->attempt < 3 && status->error == 0)
        owner->OnSending(index, attempt);
      else
        owner->OnSendError(index, attempt, static_cast<int>(status->error));
    } else if (message == WM_ABORT) {
      owner->EndComm();
    } else if (message == WM_SAVE_SVNO) {
      svReports_.push_back(static_cast<int>(lParam));
    } else if (message == WM_RTN_TOP) {
      returnsToTop_.push_back(wParam);
    }
    return 0;
  }

  static void Click(DialogBase& dialog, int id) {
    QTest::mouseClick(dialog.ItemAs<QAbstractButton>(id), Qt::LeftButton);
  }

  static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in a folder, sorted.
  static std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempProgramFolder folder_;
  ScriptedPrompt prompt_;
  std::unique_ptr<SimulatedLine> line_;
  std::vector<int> svReports_;
  std::vector<WParam> returnsToTop_;
};
