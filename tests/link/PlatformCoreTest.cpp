#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "link/CComport.h"
#include "link/CTimer.h"
#include "platform/OneShotTimer.h"
#include "platform/PlainMessageLoop.h"
#include "platform/PortMap.h"
#include "platform/WorkerThread.h"
#include "tools/sim/SimServer.h"

namespace fs = std::filesystem;

namespace {

// A fresh temp folder per test.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/vmq-link-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

TEST(CTimer, StartReplacesTheArmedTimer) {
  PlainMessageLoop loop;
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  CTimer timer;
  timer.Start([&] { ++first; });
  timer.Start([&] { ++second; });
  ASSERT_TRUE(loop.RunUntil([&] { return second.load() == 1; }, std::chrono::seconds(10)));
  EXPECT_EQ(first.load(), 0);
  EXPECT_FALSE(timer.IsArmed());
}

TEST(CTimer, StoppedTimerNeverCallsBack) {
  PlainMessageLoop loop;
  std::atomic<int> stopped{0};
  std::atomic<int> later{0};
  CTimer a;
  CTimer b;
  a.Start([&] { ++stopped; });
  a.Stop();
  b.Start([&] { ++later; });  // due after a would have been: served in due order
  ASSERT_TRUE(loop.RunUntil([&] { return later.load() == 1; }, std::chrono::seconds(10)));
  EXPECT_EQ(stopped.load(), 0);
}

// Timers stopped while the timer thread waits for them, each followed by a
// timer that wakes the thread at once: the thread never looks at a timer that
// a stop has removed, and only the waking timers call back.
TEST(OneShotTimer, StartStopStormWhileTheThreadWaits) {
  std::atomic<int> stale{0};
  std::atomic<int> fired{0};
  OneShotTimer waiting;
  OneShotTimer wake;
  for (int round = 0; round < 200; ++round) {
    waiting.Start(std::chrono::hours(1), [&] { ++stale; });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the thread now waits for it
    waiting.Stop();
    wake.Start(std::chrono::milliseconds(0), [&] { ++fired; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fired.load() <= round && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(fired.load(), round + 1) << "round " << round;
  }
  EXPECT_EQ(stale.load(), 0);
}

TEST(Messages, RegistryAndSendFromAnotherThread) {
  const MessageId a = RegisterMessage("WM_TEST_A");
  EXPECT_EQ(RegisterMessage("WM_TEST_A"), a);
  EXPECT_NE(RegisterMessage("WM_TEST_B"), a);
  EXPECT_GE(a, 0xC000u);

  PlainMessageLoop loop;
  std::thread::id handledOn;
  loop.SetHandler([&](MessageId m, WParam w, LParam) -> LResult {
    handledOn = std::this_thread::get_id();
    return m == a ? static_cast<LResult>(w + 1) : 0;
  });
  EXPECT_EQ(loop.Send(a, 1, 0), 2);  // from the UI thread: at once
  EXPECT_EQ(handledOn, std::this_thread::get_id());
  std::atomic<LResult> result{0};
  std::thread sender([&] { result = loop.Send(a, 41, 0); });
  ASSERT_TRUE(loop.RunUntil([&] { return result.load() == 42; }, std::chrono::seconds(10)));
  sender.join();
  EXPECT_EQ(handledOn, std::this_thread::get_id());
  int posted = 0;
  loop.SetHandler([&](MessageId, WParam, LParam) -> LResult { return ++posted; });
  loop.Post(a, 0, 0);
  EXPECT_EQ(posted, 0);  // queued, not handled at once
  ASSERT_TRUE(loop.RunUntil([&] { return posted == 1; }, std::chrono::seconds(10)));
}

// Stopping a worker while it waits for the UI thread (the stop runs inside
// the handling of its own message) returns at once, and the worker sends
// nothing after that.
TEST(WorkerThread, StopInsideItsOwnMessage) {
  PlainMessageLoop loop;
  WorkerThread worker;
  std::atomic<int> sent{0};
  bool stopped = false;
  loop.SetHandler([&](MessageId, WParam, LParam) -> LResult {
    worker.Stop([] {});
    stopped = true;
    return 0;
  });
  worker.Start([&](WorkerThread::Control& control) {
    while (control.Enter()) {
      loop.Send(1, 0, 0);
      ++sent;
      control.Leave();
    }
  });
  ASSERT_TRUE(loop.RunUntil([&] { return stopped; }, std::chrono::seconds(10)));
  loop.RunFor(std::chrono::milliseconds(50));
  EXPECT_EQ(sent.load(), 1);
}

TEST(PortMap, NewDevicesGetTheLowestFreeNumber) {
  TempFolder temp;
  const fs::path devices = temp.Path() / "dev";
  fs::create_directories(devices);
  for (const char* name : {"a", "b", "c"}) Touch(devices / name);
  PortMap map(temp.Path());
  fs::create_directories(map.Folder());
  fs::create_symlink(devices / "b", map.Folder() / "COM2");
  fs::create_symlink(devices / "gone", map.Folder() / "COM1");  // keeps its number
  map.AddMissing({(devices / "a").string(), (devices / "b").string(), (devices / "c").string()});
  const auto list = map.List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "COM2");
  EXPECT_EQ(list[0].device, (devices / "b").string());
  EXPECT_EQ(list[1].name, "COM3");
  EXPECT_EQ(list[1].device, (devices / "a").string());
  EXPECT_EQ(list[2].name, "COM4");
  EXPECT_EQ(list[2].device, (devices / "c").string());
  // Run again: nothing changes, each number stays with its device.
  map.AddMissing({(devices / "c").string(), (devices / "a").string()});
  EXPECT_EQ(map.List().size(), 3u);
  EXPECT_EQ(map.List()[2].device, (devices / "c").string());
  // A link the operator made with a relative target counts as well.
  fs::remove(map.Folder() / "COM4");
  fs::create_symlink("../../dev/c", map.Folder() / "COM7");
  map.AddMissing({(devices / "c").string()});
  const auto renamed = map.List();
  ASSERT_EQ(renamed.size(), 3u);
  EXPECT_EQ(renamed[2].name, "COM7");
}

TEST(PortMap, ListSortsByNumberAndSkipsOtherNames) {
  TempFolder temp;
  Touch(temp.Path() / "dev");
  PortMap map(temp.Path());
  fs::create_directories(map.Folder());
  for (const char* name : {"COM10", "COM9", "COM0", "COMx", "ttyS0"}) {
    fs::create_symlink(temp.Path() / "dev", map.Folder() / name);
  }
  const auto list = map.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].number, 9);
  EXPECT_EQ(list[1].number, 10);
  EXPECT_TRUE(PortMap(temp.Path() / "none").List().empty());
}

class ComportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    sim = SimServer::CreatePty(SimConfig{}, &error);
    ASSERT_NE(sim, nullptr) << error;
    PortMap map(temp.Path());
    fs::create_directories(map.Folder());
    fs::create_symlink(sim->Path(), map.Folder() / "COM3");
    port.SetProgramFolder(temp.Path());
  }
  TempFolder temp;
  std::unique_ptr<SimServer> sim;
  CComport port;
};

TEST_F(ComportTest, OpenByNumberReopenAndExclusive) {
  PortHandle h = port.Open(3, 38400);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetBaudRate(h->Fd()), 38400);
  CComport other;
  other.SetProgramFolder(temp.Path());
  EXPECT_EQ(other.Open(3, 38400), nullptr);  // in use
  EXPECT_NE(port.Open(3, 9600), nullptr);    // the same object closes it first
  EXPECT_EQ(GetBaudRate(port.Handle()->Fd()), 9600);
  port.Close();
  EXPECT_EQ(port.Handle(), nullptr);
  EXPECT_NE(other.Open(3, 38400), nullptr);
}

TEST_F(ComportTest, FailuresGiveNull) {
  EXPECT_EQ(port.Open(4, 38400), nullptr);  // no such port
  EXPECT_EQ(port.Handle(), nullptr);
  EXPECT_EQ(port.SetBaud(9600, nullptr), nullptr);
  EXPECT_EQ(port.Open(3, 0), nullptr);  // settings that cannot be applied
  EXPECT_EQ(port.Handle(), nullptr);
  PortHandle h = port.Open(3, 38400);  // and the port is free again
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(port.SetBaud(57600, h), h);
  EXPECT_EQ(GetBaudRate(h->Fd()), 57600);
  EXPECT_EQ(port.SetBaud(12345, h), h);  // a rate beyond the standard list
  EXPECT_EQ(GetBaudRate(h->Fd()), 12345);
}

}  // namespace
