#include "tools/sim/SimServer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/SerialPort.h"

namespace {

constexpr int kStaleGapMs = 30;  // a partial frame older than this is dropped
constexpr std::uint8_t kNoise[] = {0x00, 0xFF, 0x55, 0xAA, 0x7E};

bool SetRawAt(int fd, int baud) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return false;
  return SetCustomBaudRate(fd, baud);
}

std::size_t RequestLength(const std::vector<std::uint8_t>& b) {
  if (b.size() < 2) return 0;
  if (b[1] != 0x10) return 8;
  return b.size() < 7 ? 0 : 9u + b[6];
}

}  // namespace

SimServer::SimServer(int fd, int keepSlave, bool isPty, std::string path, const SimConfig& config)
    : fd_(fd), keepSlave_(keepSlave), isPty_(isPty), path_(std::move(path)), config_(config),
      controller_(config.sv, config.apl, config.reg0cHigh), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

std::unique_ptr<SimServer> SimServer::CreatePty(const SimConfig& config, std::string* error) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      ::ptsname_r(master, name, sizeof name) != 0 || !SetRawAt(master, config.baud)) {
    if (error) *error = "cannot create a pseudo-terminal";
    if (master >= 0) ::close(master);
    return nullptr;
  }
  const int keep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  return std::unique_ptr<SimServer>(new SimServer(master, keep, true, name, config));
}

std::unique_ptr<SimServer> SimServer::OpenDevice(const std::string& device, const SimConfig& config,
                                                 std::string* error) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || !SetRawAt(fd, config.baud)) {
    if (error) *error = "cannot open " + device;
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SimServer>(new SimServer(fd, -1, false, device, config));
}

SimServer::~SimServer() {
  Stop();
  if (fd_ >= 0) ::close(fd_);
  if (keepSlave_ >= 0) ::close(keepSlave_);
  if (wake_ >= 0) ::close(wake_);
}

void SimServer::Start() {
  if (thread_.joinable()) return;
  stop_.store(false);
  thread_ = std::thread([this] { Serve(); });
}

void SimServer::Stop() {
  if (!thread_.joinable()) return;
  stop_.store(true);
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
  thread_.join();
  std::uint64_t drained = 0;
  n = ::read(wake_, &drained, sizeof drained);
}

void SimServer::SetFaults(std::vector<SimFault> faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_.faults = std::move(faults);
  requestCount_ = 0;
}

int SimServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requestCount_;
}

std::vector<std::vector<std::uint8_t>> SimServer::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool SimServer::Pause(int milliseconds) {
  pollfd p{wake_, POLLIN, 0};
  return ::poll(&p, 1, milliseconds) == 0 && !stop_.load();
}

bool SimServer::WaitUntil(Clock::time_point when) {
  const auto left = when - Clock::now();
  if (left <= Clock::duration::zero()) return !stop_.load();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  pollfd p{wake_, POLLIN, 0};
  return ::ppoll(&p, 1, &timeout, nullptr) == 0 && !stop_.load();
}

SimServer::Clock::duration SimServer::ByteTime() const {
  return std::chrono::nanoseconds(10'000'000'000LL / std::max(config_.baud, 1));
}

void SimServer::Serve() {
  std::vector<std::uint8_t> buffer;
  auto lastByte = Clock::now();
  auto frameStart = lastByte;
  while (!stop_.load()) {
    pollfd fds[2] = {{wake_, POLLIN, 0}, {fd_, POLLIN, 0}};
    const int count = cut_.load() ? 1 : 2;
    const int n = ::poll(fds, count, delayed_.WaitMs(buffer.empty() ? -1 : kStaleGapMs));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[0].revents) return;
    for (const std::vector<std::uint8_t>& reply : delayed_.TakeDue()) {
      Send(reply);
      lateSent_.fetch_add(1);
    }
    const auto now = Clock::now();
    if (!buffer.empty() && now - lastByte > std::chrono::milliseconds(kStaleGapMs)) buffer.clear();
    if (count < 2 || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    std::uint8_t chunk[512];
    const ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got <= 0) {
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      Pause(10);  // no master on the line just now
      continue;
    }
    lastByte = now;
    if (buffer.empty()) frameStart = now;
    buffer.insert(buffer.end(), chunk, chunk + got);
    TakeFrames(buffer, frameStart);
  }
}

// Cuts well-formed frames off the front of the buffer; a byte that starts no
// frame with a good CRC is dropped.
void SimServer::TakeFrames(std::vector<std::uint8_t>& buffer, Clock::time_point& frameStart) {
  for (;;) {
    const std::size_t length = RequestLength(buffer);
    if (length == 0 || buffer.size() < length) return;
    const std::uint16_t crc = SimController::Crc16(buffer.data(), length - 2);
    if (buffer[length - 2] == (crc & 0xFF) && buffer[length - 1] == (crc >> 8)) {
      const std::vector<std::uint8_t> frame(buffer.begin(), buffer.begin() + static_cast<long>(length));
      buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(length));
      Handle(frame, frameStart);
      frameStart = Clock::now();
      if (cut_.load()) return;
    } else {
      buffer.erase(buffer.begin());
    }
  }
}

void SimServer::Handle(const std::vector<std::uint8_t>& frame, Clock::time_point start) {
  Record(frame);
  if (isPty_ && GetBaudRate(fd_) != config_.baud) return;  // sent at another rate: garbage to us
  if (frame[0] != config_.id) return;
  std::optional<SimFault> fault;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int number = ++requestCount_;
    for (const SimFault& f : config_.faults) {
      if (f.Hits(number)) {
        fault = f;
        break;
      }
    }
  }
  if (fault && fault->kind == SimFaultKind::Skip) return;
  // Paced, the reply starts no sooner than the request's last byte would
  // arrive on the wire. A pseudo-terminal delivers the request at once; a
  // real line has already taken that time, and nothing more is waited.
  if (config_.pace && !WaitUntil(start + ByteTime() * static_cast<long>(frame.size()))) return;
  const std::uint8_t id = static_cast<std::uint8_t>(config_.id);
  std::vector<std::uint8_t> reply = controller_.Answer(id, frame.data() + 1, frame.size() - 3);
  SendFaulty(std::move(reply), fault ? &*fault : nullptr, frame[1]);
}

void SimServer::SendFaulty(std::vector<std::uint8_t> reply, const SimFault* fault, std::uint8_t function) {
  const std::uint8_t id = reply[0];
  auto reseal = [&reply] {
    reply.resize(reply.size() - 2);
    SimController::AppendCrc(reply);
  };
  if (!fault) {
    Send(reply);
    return;
  }
  switch (fault->kind) {
    case SimFaultKind::NoReply:
    case SimFaultKind::Skip:
      return;
    case SimFaultKind::Cut:
      Cut();
      return;
    case SimFaultKind::BadCrc:
      reply[reply.size() - 2] ^= 0xFF;
      break;
    case SimFaultKind::Exception:
      reply = {id, static_cast<std::uint8_t>(function | 0x80), 0x04};
      SimController::AppendCrc(reply);
      break;
    case SimFaultKind::Noise: {
      std::vector<std::uint8_t> noisy;
      for (std::uint8_t b : kNoise) {
        if (b != id) noisy.push_back(b);
      }
      reply.insert(reply.begin(), noisy.begin(), noisy.end());
      break;
    }
    case SimFaultKind::WrongId:
      reply[0] = static_cast<std::uint8_t>(id + 1);
      reseal();
      break;
    case SimFaultKind::WrongCount:
      if (reply[1] == 0x03) {
        reply[2] = static_cast<std::uint8_t>(reply[2] + 2);
        reply.insert(reply.end() - 2, {0x00, 0x00});
        reseal();
      }
      break;
    case SimFaultKind::Split:
      for (std::size_t from = 0; from < reply.size();) {
        const std::size_t piece = std::min<std::size_t>(reply.size() - from, (reply.size() + 2) / 3);
        Send({reply.begin() + static_cast<long>(from), reply.begin() + static_cast<long>(from + piece)});
        from += piece;
        if (from < reply.size() && !Pause(config_.splitGapMs)) return;
      }
      return;
    case SimFaultKind::Late:
      // Sent when the late delay has passed; the line is served meanwhile.
      delayed_.Add(std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.lateMs), std::move(reply));
      return;
    case SimFaultKind::WrongEcho:
      if (reply[1] == 0x10 || reply[1] == 0x08) {
        reply[5] ^= 0x01;  // the register count, or the echo's test data
        reseal();
      }
      break;
  }
  Send(reply);
}

// Paced, byte i reaches the master when its stop bit would, i + 1 byte times
// after the start; the times count from the start, so that a late wake-up
// on one byte does not add up over the reply.
void SimServer::Send(const std::vector<std::uint8_t>& bytes) {
  const bool pace = config_.pace;
  const Clock::time_point first = Clock::now();
  for (std::size_t sent = 0; sent < bytes.size();) {
    if (pace && !WaitUntil(first + ByteTime() * static_cast<long>(sent + 1))) return;
    const std::size_t chunk = pace ? 1 : bytes.size() - sent;
    const ssize_t n = ::write(fd_, bytes.data() + sent, chunk);
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 10);
      continue;
    }
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void SimServer::Record(const std::vector<std::uint8_t>& frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.push_back(frame);
  if (config_.recordPath.empty()) return;
  if (FILE* file = std::fopen(config_.recordPath.c_str(), "a")) {
    for (std::size_t i = 0; i < frame.size(); ++i) std::fprintf(file, i ? " %02X" : "%02X", frame[i]);
    std::fprintf(file, "\n");
    std::fclose(file);
  }
}

// The line is cut: both ends of the pseudo-terminal that we hold are closed,
// so the master's next write fails.
void SimServer::Cut() {
  cut_.store(true);
  if (keepSlave_ >= 0) ::close(keepSlave_);
  keepSlave_ = -1;
  ::close(fd_);
  fd_ = -1;
}
