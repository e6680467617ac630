/*
 * Drives a serial device through POSIX terminal calls on a non-blocking descriptor. Open claims
 * the device exclusively and Configure sets up the line. Read, Write, Purge and QueuedInput pass
 * their results through Check, which marks the port gone on the errors of a vanished device; after
 * that, each of these calls fails at once.
 */
#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

struct RateEntry {
  int rate;
  speed_t speed;
};

// Rates that have a Bxxx constant; any other rate goes through SetCustomBaudRate.
constexpr RateEntry kStandardRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool StandardSpeed(int rate, speed_t* speed) {
  for (const RateEntry& entry : kStandardRates) {
    if (entry.rate == rate) {
      *speed = entry.speed;
      return true;
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& device) {
  // O_NONBLOCK keeps open from waiting on modem lines and makes Read return at once; O_NOCTTY
  // keeps the device from becoming the controlling terminal.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // A non-terminal, an flock held by another process, or a refused TIOCEXCL each close the
  // descriptor and give null.
  if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SerialPort>(new SerialPort(fd, device));
}

// Clears the exclusive mode before closing; the flock is released with the descriptor.
SerialPort::~SerialPort() {
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
}

bool SerialPort::Check(int result) {
  // Only EIO, ENXIO and ENODEV mark the port gone; other errors fail just the one call.
  if (result < 0 && (errno == EIO || errno == ENXIO || errno == ENODEV)) gone_ = true;
  return result >= 0;
}

bool SerialPort::Configure(int baudRate) {
  if (gone_ || baudRate <= 0) return false;
  termios tio{};
  if (!Check(::tcgetattr(fd_, &tio))) return false;
  ::cfmakeraw(&tio);
  // cfmakeraw already sets 8 bits; these masks also clear parity, two stop bits and RTS/CTS.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  // With VMIN and VTIME at 0, a read returns whatever is queued, possibly nothing.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  speed_t speed = B0;
  const bool standard = StandardSpeed(baudRate, &speed);
  if (standard) {
    ::cfsetospeed(&tio, speed);
    ::cfsetispeed(&tio, speed);
  }
  if (!Check(::tcsetattr(fd_, TCSANOW, &tio))) return false;
  // Non-standard rates are set last through termios2, on top of the settings just written.
  if (!standard && !SetCustomBaudRate(fd_, baudRate)) return false;
  int rts = TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIC, &rts);  // a pseudo-terminal has no RTS line
  return true;
}

bool SerialPort::Purge() { return !gone_ && Check(::tcflush(fd_, TCIOFLUSH)); }

int SerialPort::QueuedInput() {
  int count = 0;
  if (gone_ || !Check(::ioctl(fd_, FIONREAD, &count))) return -1;
  return count;
}

long SerialPort::Read(std::uint8_t* buffer, std::size_t size) {
  if (gone_) return -1;
  const ssize_t n = ::read(fd_, buffer, size);
  // EAGAIN (nothing queued) and EINTR read as 0 bytes; any other error returns -1 and may mark the
  // port gone.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  if (n < 0) Check(-1);
  return static_cast<long>(n);
}

bool SerialPort::Write(const std::uint8_t* data, std::size_t size) {
  if (gone_) return false;
  using namespace std::chrono;
  // The budget is 70 ms plus 2 ms per byte, so 100 bytes may wait up to 270 ms for room.
  const auto deadline = steady_clock::now() + milliseconds(70 + 2 * static_cast<long>(size));
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::write(fd_, data + sent, size - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    // A hard error fails at once; Check(-1) returns false and notes a vanished device.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return Check(-1);
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLOUT, 0};
    // Waits for room until the deadline; an interrupted poll or a zero-byte write just goes round
    // the loop again.
    if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
  // tcdrain blocks until the bytes have left, with no deadline.
  return Check(::tcdrain(fd_));
}
