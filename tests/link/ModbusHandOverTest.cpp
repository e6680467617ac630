#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "link/CComport.h"
#include "link/CModbus.h"
#include "link/CTimer.h"
#include "platform/PlainMessageLoop.h"
#include "tools/sim/SimServer.h"

namespace {

constexpr std::uint32_t kId = 1;
constexpr std::uint32_t kGroup = 6;  // 25 reads

// The main window's dispatcher, counting what other threads hand to the UI
// thread.
class CountingDispatcher final : public IMessageDispatcher {
 public:
  explicit CountingDispatcher(PlainMessageLoop& loop) : loop_(loop) {}
  bool IsUiThread() const override { return loop_.IsUiThread(); }
  void InvokeOnUiThread(const std::function<void()>& fn) override {
    ++handed;
    loop_.InvokeOnUiThread(fn);
  }
  void PostToUiThread(std::function<void()> fn) override {
    ++handed;
    loop_.PostToUiThread(std::move(fn));
  }
  std::atomic<int> handed{0};

 private:
  PlainMessageLoop& loop_;
};

// While the UI thread still handles one reply, the receive thread already
// takes the reply to the request sent from that handler and hands it over:
// a reply costs the receive thread no wait for the UI thread.
TEST(ModbusHandOver, ReceiveThreadGoesOnWhileItsReplyIsHandled) {
  std::string error;
  std::unique_ptr<SimServer> sim = SimServer::CreatePty(SimConfig{}, &error);
  ASSERT_NE(sim, nullptr) << error;
  sim->Start();
  CComport port;
  PortHandle handle = port.OpenDevice(sim->Path(), SimConfig{}.baud);
  ASSERT_NE(handle, nullptr);
  CTimer::SetDelay(std::chrono::seconds(60));  // no time-out while the handler waits

  PlainMessageLoop loop;
  CountingDispatcher dispatcher(loop);
  SetMessageDispatcher(&dispatcher);
  std::unique_ptr<CModbus> modbus;
  bool done = false;
  bool nextTakenMeanwhile = false;
  dispatcher.SetHandler([&](MessageId message, WParam w, LParam) -> LResult {
    if (message != CModbus::RecvDataMessage()) return 0;
    const SendStatus& status = *reinterpret_cast<const SendStatus*>(w);
    if (status.requestIndex == 0) {
      const int before = dispatcher.handed.load();
      modbus->SendNext();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (dispatcher.handed.load() == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      nextTakenMeanwhile = dispatcher.handed.load() > before;
    } else {
      done = true;
    }
    return 0;
  });
  modbus = std::make_unique<CModbus>(nullptr, &port, handle, kId, kGroup);
  modbus->SendCurrent();
  EXPECT_TRUE(loop.RunUntil([&] { return done; }, std::chrono::seconds(60)));
  EXPECT_TRUE(nextTakenMeanwhile);
  modbus.reset();
  port.Close();
  sim->Stop();
  SetMessageDispatcher(nullptr);
  CTimer::SetDelay(CTimer::kDelay);
}

}  // namespace
