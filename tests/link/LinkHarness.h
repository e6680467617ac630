#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "link/CCommand.h"
#include "link/CEepromMap.h"
#include "link/ParamImage.h"
#include "link/CComport.h"
#include "link/CModbus.h"
#include "link/CTimer.h"
#include "platform/PlainMessageLoop.h"

// The parameter image split into the register map's items, in register order,
// as a read-back of the whole area must report it.
inline std::vector<std::uint32_t> ParamItemValues(const ParamImage& image) {
  std::vector<std::uint32_t> values;
  std::size_t at = 0;
  for (const RegisterItem& item : CEepromMap::ParamTable()) {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < item.size; ++i) value = (value << 8) | image.bytes[at++];
    values.push_back(value);
  }
  return values;
}

// Plays the main window and a communicating dialog: the test thread is the
// UI thread; each good reply that is not the group's last sends the next
// request, as the dialogs do; a give-up or a send error ends the group.
class LinkHarness {
 public:
  struct Notice {
    bool reply;  // WM_RECV_DATA; else WM_SENDING
    SendStatus status;
  };

  // A reply time-out long enough for any reply on a loaded machine; the
  // faults that need a time-out still get one.
  static constexpr std::chrono::milliseconds kTestTimeout{1000};

  LinkHarness() {
    CTimer::SetDelay(kTestTimeout);
    SetMessageDispatcher(&loop_);
    loop_.SetHandler([this](MessageId message, WParam w, LParam l) { return Handle(message, w, l); });
  }
  ~LinkHarness() {
    modbus.reset();
    SetMessageDispatcher(nullptr);
    CTimer::SetDelay(CTimer::kDelay);
  }

  // Creates the exchange on the port (no request sent).
  void Begin(CComport* port, PortHandle handle, std::uint32_t id, std::uint32_t group) {
    group_ = group;
    modbus = std::make_unique<CModbus>(this, port, handle, id, group);
  }

  // Runs one group to its end; true when every request got its good reply.
  bool Run(std::uint32_t group, const std::uint8_t* data = nullptr, std::int32_t offset = 0) {
    group_ = group;
    finished_ = false;
    succeeded_ = false;
    modbus->SetRequestGroup(group);
    if (data) modbus->SetDataPointer(data);
    modbus->StartWithOffset(offset);
    return Wait();
  }

  bool Wait() {
    const bool ended = loop_.RunUntil([this] { return finished_; }, std::chrono::seconds(60));
    EXPECT_TRUE(ended) << "the group never ended";
    return succeeded_;
  }

  // The attempt numbers of the WM_SENDING notices, in order; a reply adds -1.
  std::vector<int> Trace() const {
    std::vector<int> trace;
    for (const Notice& n : notices) trace.push_back(n.reply ? -1 : static_cast<int>(n.status.attempt));
    return trace;
  }

  // Values of every reply, in order.
  std::vector<std::uint32_t> Values() const {
    std::vector<std::uint32_t> values;
    for (const Notice& n : notices) {
      if (n.reply) values.insert(values.end(), n.status.values, n.status.values + n.status.valueCount);
    }
    return values;
  }

  PlainMessageLoop& Loop() { return loop_; }

  std::unique_ptr<CModbus> modbus;
  std::vector<Notice> notices;
  // Runs inside the handling of each notice, before the harness's own step;
  // returns true when it has taken care of the notice itself.
  std::function<bool(const Notice&)> hook;

 private:
  LResult Handle(MessageId message, WParam w, LParam l) {
    EXPECT_EQ(reinterpret_cast<void*>(l), this);
    const bool reply = message == CModbus::RecvDataMessage();
    if (!reply && message != CModbus::SendingMessage()) return 0;
    notices.push_back({reply, *reinterpret_cast<const SendStatus*>(w)});
    const Notice& notice = notices.back();
    if (hook && hook(notice)) return 0;
    if (reply) {
      if (notice.status.requestIndex + 1 < CCommand().GetRequestCount(group_)) {
        modbus->SendNext();
      } else {
        finished_ = succeeded_ = true;
      }
    } else if (notice.status.attempt >= CModbus::kGiveUpAttempt || notice.status.error) {
      finished_ = true;
    }
    return 0;
  }

  PlainMessageLoop loop_;
  std::uint32_t group_ = 0;
  bool finished_ = false;
  bool succeeded_ = false;
};
