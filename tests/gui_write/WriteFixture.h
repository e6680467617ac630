#pragma once

#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/ParamImage.h"
#include "link/StepImage.h"
#include "operations/CDlgCnffile.h"
#include "tests/gui_comm/CommFixture.h"
#include "tests/support/SimRecord.h"

// The write confirmation against the simulated controller: the port opened
// as the main window opens it, a request with known images, and the
// simulator's record read back as a list of request groups.
class WriteFixture : public CommFixture {
 protected:
  static constexpr int kId = 1;
  static constexpr int kBaud = 38400;
  static constexpr std::uint8_t kFinalLow = 1;
  static constexpr const char* kProduct = "VQS32-100-S";

  void TearDown() override {
    CDlgCnffile::SetClock({});
    CommFixture::TearDown();
  }

  // The controller, and the port open to it as after a successful check.
  void Connect(int sv = 300, int apl = 20099, std::vector<SimFault> faults = {}) {
    StartController(kId, kBaud, sv, apl, std::move(faults));
    handle_ = port_.Open(kPort, kBaud);
    ASSERT_TRUE(IsPortOpen(handle_));
    CDialogCom::SetConnection(&port_, handle_, PortSettings{kPort, kBaud, kId});
  }

  // Images of a pattern that differs from byte to byte and from the controller's.
  void FillImages() {
    for (std::size_t i = 0; i < param_.bytes.size(); ++i) param_.bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (std::size_t i = 0; i < step_.bytes.size(); ++i) step_.bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
  }

  // The confirmation for content `row`, opened as a window of its own.
  std::unique_ptr<CDlgCnffile> OpenDialog(int row, const std::string& version = "1") {
    auto dialog = std::make_unique<CDlgCnffile>();
    dialog->SetData(row, param_.data(), step_.data(), kFinalLow, kProduct, "second", version);
    dialog->CreatePopup(nullptr);
    dialog->show();
    return dialog;
  }

  // Write, then waits until the exchange has ended and every expected box was shown.
  bool RunWrite(CDlgCnffile& dialog, int timeoutMs = 60000) {
    Click(dialog, CDlgCnffile::kIdWrite);
    return WaitIdle(dialog, timeoutMs);
  }

  bool WaitIdle(CDlgCnffile& dialog, int timeoutMs = 60000) {
    return QTest::qWaitFor([&] { return !dialog.GetModbus() && prompt_.Pending() == 0; }, timeoutMs);
  }

  static QTimer* ReadBackWait(CDlgCnffile& dialog) { return dialog.findChild<QTimer*>("readBackWait"); }

  // The request groups of the simulator's record from frame `first` on, with
  // their request counts, in order; a transmission again of one request is not
  // counted. Register 0x000C is read and written by group 2 before the data
  // and by group 3 after them.
  using Groups = std::vector<std::pair<int, int>>;
  Groups RecordedGroups(std::size_t first = 0) const {
    const auto all = sim_->Received();
    const auto frames = DistinctRequests({all.begin() + static_cast<long>(std::min(first, all.size())), all.end()});
    Groups groups;
    for (const auto& frame : frames) {
      if (IsSync(frame)) continue;  // no group's: a loaded machine may add one between any two requests
      const int group = GroupOf(frame);
      if (!groups.empty() && groups.back().first == group)
        ++groups.back().second;
      else
        groups.emplace_back(group, 1);
    }
    int reg0CUses = 0;
    for (auto& g : groups) {
      if (g.first == 11) reg0CUses = 0;  // a new write
      if (g.first == 2 && reg0CUses++ > 0) g.first = 3;
    }
    return groups;
  }

  // The last group of the record with its request count; {0, 0} before any request.
  std::pair<int, int> LastGroup() const {
    const Groups groups = RecordedGroups();
    return groups.empty() ? std::make_pair(0, 0) : groups.back();
  }

  // An echo frame: one of the link's syncs.
  static bool IsSync(const std::vector<std::uint8_t>& frame) { return frame[1] == 0x08; }

  // The group a request frame belongs to (2 for either use of register 0x000C).
  static int GroupOf(const std::vector<std::uint8_t>& frame) {
    const int function = frame[1];
    const int reg = frame[2] << 8 | frame[3];
    const int count = frame[4] << 8 | frame[5];
    const bool read = function == 0x03;
    if (reg == 0x900C || (reg == 0x00EE && count == 1)) return 11;
    if (reg == 0x000C && count == 1) return 2;
    if (reg == 0x00EF && count == 1) return 10;
    if (reg == 0x9208 || reg == 0x920B) return 5;
    if (reg < 0x180) return read ? 6 : 7;
    if (reg >= 0x400 && reg < 0x800) return read ? 8 : 9;
    return -1;
  }

  // A fixed local time: the 15th of a month at noon.
  static std::time_t LocalTime(int year, int month) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = 15;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
  }

  static std::uint16_t ThisMonthsDateCode() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return CDlgCnffile::DateCodeOf(local);
  }

  static void SetRegister(ParamImage& image, int reg, std::uint16_t value) {
    image.bytes[2 * reg] = static_cast<std::uint8_t>(value >> 8);
    image.bytes[2 * reg + 1] = static_cast<std::uint8_t>(value & 0xFF);
  }

  ParamImage param_{};
  StepImage step_{};
};
