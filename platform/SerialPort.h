#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One open serial device (a UART, a USB adapter or a pseudo-terminal) with
// exclusive access: TIOCEXCL plus flock, so that a second open fails. Raw
// 8N1 without flow control. A device that disappears (EIO, ENXIO) makes
// every later call fail; nothing spins on it.
class SerialPort {
 public:
  // Opens `device` read-write without making it the controlling terminal.
  // Null when it does not exist, is no terminal or is in use.
  static std::unique_ptr<SerialPort> Open(const std::string& device);

  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort();

  // Raw 8N1, receiver on, modem lines ignored, no RTS/CTS, no XON/XOFF, RTS
  // dropped where the device has one. Standard rates through cfsetospeed,
  // any other rate through termios2.
  bool Configure(int baudRate);
  // Discards both queues (input and unsent output).
  bool Purge();
  // Bytes waiting to be read; -1 on failure.
  int QueuedInput();
  // Non-blocking read of what is there; -1 on failure (EAGAIN reads as 0).
  long Read(std::uint8_t* buffer, std::size_t size);
  // Writes every byte and waits until they have left (tcdrain). The wait for
  // room in the output queue is bounded by 2 ms per byte plus 70 ms.
  bool Write(const std::uint8_t* data, std::size_t size);

  int Fd() const { return fd_; }
  bool IsGone() const { return gone_; }
  const std::string& Device() const { return device_; }

 private:
  SerialPort(int fd, std::string device) : fd_(fd), device_(std::move(device)) {}
  bool Check(int result);  // notes EIO/ENXIO; true when result >= 0

  int fd_;
  std::string device_;
  bool gone_ = false;
};

// Sets any baud rate with termios2 (BOTHER); used for non-standard rates.
bool SetCustomBaudRate(int fd, int baudRate);
// The rate the terminal's settings hold (termios2), or -1.
int GetBaudRate(int fd);
