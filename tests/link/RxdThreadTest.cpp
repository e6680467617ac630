#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "link/CRxdThread.h"
#include "platform/PlainMessageLoop.h"
#include "platform/SerialPort.h"

// The next poll that finds input on this descriptor discards that input
// before it returns, as a transmission on the UI thread may do at that moment.
std::atomic<int> g_discardAfterPoll{-1};

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
  using PollFn = int (*)(pollfd*, nfds_t, int);
  static const PollFn real = reinterpret_cast<PollFn>(::dlsym(RTLD_NEXT, "poll"));
  const int result = real(fds, count, timeout);
  const int fd = g_discardAfterPoll.load();
  for (nfds_t i = 0; fd >= 0 && result > 0 && i < count; ++i) {
    if (fds[i].fd == fd && (fds[i].revents & POLLIN) && g_discardAfterPoll.exchange(-1) == fd) {
      ::tcflush(fd, TCIFLUSH);
    }
  }
  return result;
}

namespace {

// A pseudo-terminal: the test writes on the master side, the receive thread
// reads the slave side.
class PtyPair {
 public:
  PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (master_ < 0 || ::grantpt(master_) || ::unlockpt(master_) || ::ptsname_r(master_, name, sizeof name)) return;
    termios tio{};
    ::tcgetattr(master_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master_, TCSANOW, &tio);
    slave_ = SerialPort::Open(name);
  }
  ~PtyPair() { CloseMaster(); }
  void Write(std::uint8_t byte) { ASSERT_EQ(::write(master_, &byte, 1), 1); }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  SerialPort* Slave() { return slave_.get(); }

 private:
  int master_ = -1;
  std::unique_ptr<SerialPort> slave_;
};

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(CRxdThread, DeliversEveryByteInOrderAndNoneAfterStop) {
  PtyPair pty;
  ASSERT_NE(pty.Slave(), nullptr);
  PlainMessageLoop loop;  // only as a clock for the waits
  std::mutex mutex;
  std::vector<std::uint8_t> got;
  CRxdThread rxd;
  rxd.Start([&](std::uint8_t b) {
    std::lock_guard<std::mutex> lock(mutex);
    got.push_back(b);
  }, pty.Slave());
  for (std::uint8_t b = 1; b <= 40; ++b) pty.Write(b);
  auto count = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return got.size();
  };
  ASSERT_TRUE(loop.RunUntil([&] { return count() == 40; }, std::chrono::seconds(20)));
  rxd.Stop();
  EXPECT_FALSE(rxd.Running());
  pty.Write(99);
  loop.RunFor(std::chrono::milliseconds(50));
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(got.size(), 40u);
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i + 1);
}

// Input that is discarded between the thread's wake-up and its read leaves
// nothing to read (read gives 0 on a live terminal): the port is still there,
// and later bytes are still delivered.
TEST(CRxdThread, InputDiscardedBeforeTheReadKeepsThePort) {
  PtyPair pty;
  ASSERT_NE(pty.Slave(), nullptr);
  ASSERT_TRUE(pty.Slave()->Configure(38400));  // reads as the link's port does
  PlainMessageLoop loop;
  std::atomic<bool> marker{false};
  CRxdThread rxd;
  rxd.Start([&](std::uint8_t b) {
    if (b == 0xAA) marker.store(true);
  }, pty.Slave());
  g_discardAfterPoll.store(pty.Slave()->Fd());
  pty.Write(0x55);
  ASSERT_TRUE(loop.RunUntil([] { return g_discardAfterPoll.load() < 0; }, std::chrono::seconds(20)));
  pty.Write(0xAA);
  EXPECT_TRUE(loop.RunUntil([&] { return marker.load(); }, std::chrono::seconds(20)));
  rxd.Stop();
}

// The other end goes away: the thread stops polling the port instead of
// spinning on the hang-up, and still stops on request.
TEST(CRxdThread, HangUpDoesNotSpin) {
  PtyPair pty;
  ASSERT_NE(pty.Slave(), nullptr);
  PlainMessageLoop loop;
  CRxdThread rxd;
  rxd.Start([](std::uint8_t) {}, pty.Slave());
  pty.CloseMaster();
  const double cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  loop.RunFor(std::chrono::milliseconds(300));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(CpuSeconds() - cpu0, wall / 2);  // a spinning thread would take about all of it
  rxd.Stop();
  EXPECT_FALSE(rxd.Running());
}

}  // namespace
