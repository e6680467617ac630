// The link against a Modbus implementation that no one here wrote: Debian's
// libmodbus answers as the slave on the other side of a pseudo-terminal.
#include <fcntl.h>
#include <modbus.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "link/CEepromMap.h"
#include "link/ParamImage.h"
#include "tests/link/LinkHarness.h"

namespace {

constexpr int kSlave = 7;

// Runs a libmodbus RTU slave on the master side of a pseudo-terminal, answering on its own thread
// from 0x180 holding registers that start at 0. The link under test opens the terminal's other end
// through Path.
class LibmodbusSlave {
 public:
  LibmodbusSlave() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
      // On failure Path stays empty, which the test asserts on.
      return;
    }
    termios tio{};
    ::tcgetattr(master_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master_, TCSANOW, &tio);
    path_ = name;
    // Holds the terminal's other end open for the slave's lifetime, so the master side has a peer
    // before the port under test opens it.
    keep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // modbus_connect is never called; the socket set below takes the device's place, so the frames
    // travel over the pseudo-terminal master.
    ctx_ = modbus_new_rtu("/dev/null", 38400, 'N', 8, 1);
    modbus_set_slave(ctx_, kSlave);
    modbus_set_socket(ctx_, master_);
    // modbus_receive returns every 50 ms when no request arrives, letting Serve see stop_.
    modbus_set_indication_timeout(ctx_, 0, 50'000);
    mapping_ = modbus_mapping_new_start_address(0, 0, 0, 0, 0, 0x180, 0, 0);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LibmodbusSlave() {
    Stop();
    if (mapping_) modbus_mapping_free(mapping_);
    if (ctx_) modbus_free(ctx_);
    if (keep_ >= 0) ::close(keep_);
    if (master_ >= 0) ::close(master_);
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const std::string& Path() const { return path_; }
  // Read after Stop.
  std::uint16_t Register(int r) const { return mapping_->tab_registers[r]; }

 private:
  void Serve() {
    std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!stop_) {
      const int n = modbus_receive(ctx_, query);
      if (n > 0) modbus_reply(ctx_, query, n, mapping_);
    }
  }

  int master_ = -1;
  int keep_ = -1;
  std::string path_;
  modbus_t* ctx_ = nullptr;
  modbus_mapping_t* mapping_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(LibmodbusPeer, ParameterAreaWriteAndReadBack) {
  LibmodbusSlave slave;
  ASSERT_FALSE(slave.Path().empty());
  CComport port;
  PortHandle handle = port.OpenDevice(slave.Path(), 38400);
  ASSERT_NE(handle, nullptr);

  ParamImage image;
  for (std::size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
  std::vector<std::uint32_t> values;
  {
    LinkHarness harness;
    harness.Begin(&port, handle, kSlave, 7);
    ASSERT_TRUE(harness.Run(7, image.data()));
    // Clearing the write's notices leaves Values with the read-back replies only.
    harness.notices.clear();
    ASSERT_TRUE(harness.Run(6));
    values = harness.Values();
  }
  // The harness, and with it its CModbus, is gone before the port closes and the slave stops.
  port.Close();
  slave.Stop();
  for (int r = 0; r < 0x180; ++r) {
    // Each register holds image bytes 2r and 2r + 1, high byte first.
    ASSERT_EQ(slave.Register(r), (image.bytes[2 * r] << 8) | image.bytes[2 * r + 1]) << r;
  }
  EXPECT_EQ(values, ParamItemValues(image));
}

}  // namespace
