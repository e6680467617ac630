#include "tools/sim/SimServer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include "platform/SerialPort.h"
#include "tools/sim/SimServiceTime.h"

namespace {

constexpr std::chrono::milliseconds kStaleGap{30};  // a partial frame older than this is dropped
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

using Pieces = std::vector<std::vector<std::uint8_t>>;  // written with gaps between

void Reseal(std::vector<std::uint8_t>& reply) {
  reply.resize(reply.size() - 2);
  SimController::AppendCrc(reply);
}

Pieces AsIs(std::vector<std::uint8_t> reply, std::uint8_t) { return {std::move(reply)}; }

Pieces Nothing(std::vector<std::uint8_t>, std::uint8_t) { return {}; }

Pieces BadCrc(std::vector<std::uint8_t> reply, std::uint8_t) {
  reply[reply.size() - 2] ^= 0xFF;
  return {std::move(reply)};
}

Pieces Exception(std::vector<std::uint8_t> reply, std::uint8_t function) {
  std::vector<std::uint8_t> exception{reply[0], static_cast<std::uint8_t>(function | 0x80), 0x04};
  SimController::AppendCrc(exception);
  return {std::move(exception)};
}

Pieces Noise(std::vector<std::uint8_t> reply, std::uint8_t) {
  std::vector<std::uint8_t> noisy;
  for (std::uint8_t b : kNoise) {
    if (b != reply[0]) noisy.push_back(b);
  }
  reply.insert(reply.begin(), noisy.begin(), noisy.end());
  return {std::move(reply)};
}

Pieces WrongId(std::vector<std::uint8_t> reply, std::uint8_t) {
  reply[0] = static_cast<std::uint8_t>(reply[0] + 1);
  Reseal(reply);
  return {std::move(reply)};
}

Pieces WrongCount(std::vector<std::uint8_t> reply, std::uint8_t) {
  if (reply[1] == 0x03) {
    reply[2] = static_cast<std::uint8_t>(reply[2] + 2);
    reply.insert(reply.end() - 2, {0x00, 0x00});
    Reseal(reply);
  }
  return {std::move(reply)};
}

Pieces Split(std::vector<std::uint8_t> reply, std::uint8_t) {
  Pieces pieces;
  const std::size_t size = (reply.size() + 2) / 3;
  for (std::size_t from = 0; from < reply.size(); from += size) {
    const std::size_t to = std::min(reply.size(), from + size);
    pieces.emplace_back(reply.begin() + static_cast<long>(from), reply.begin() + static_cast<long>(to));
  }
  return pieces;
}

Pieces WrongEcho(std::vector<std::uint8_t> reply, std::uint8_t) {
  if (reply[1] == 0x10 || reply[1] == 0x08) {
    reply[5] ^= 0x01;  // the register count, or the echo's test data
    Reseal(reply);
  }
  return {std::move(reply)};
}

struct Shape {
  SimFaultKind kind;
  Pieces (*shape)(std::vector<std::uint8_t> reply, std::uint8_t function);
};

// A late reply is itself unchanged: its request's turn comes later.
constexpr Shape kShapes[] = {
    {SimFaultKind::NoReply, Nothing},       {SimFaultKind::Skip, Nothing},
    {SimFaultKind::Cut, Nothing},           {SimFaultKind::BadCrc, BadCrc},
    {SimFaultKind::Exception, Exception},   {SimFaultKind::Noise, Noise},
    {SimFaultKind::WrongId, WrongId},       {SimFaultKind::WrongCount, WrongCount},
    {SimFaultKind::Split, Split},           {SimFaultKind::Late, AsIs},
    {SimFaultKind::WrongEcho, WrongEcho},
};

Pieces Shaped(std::vector<std::uint8_t> reply, const std::optional<SimFault>& fault, std::uint8_t function) {
  for (const Shape& s : kShapes) {
    if (fault && fault->kind == s.kind) return s.shape(std::move(reply), function);
  }
  return {std::move(reply)};
}

bool Is(const std::optional<SimFault>& fault, SimFaultKind kind) { return fault && fault->kind == kind; }

std::optional<SimFault> FirstHit(const std::vector<SimFault>& faults, int requestNumber) {
  for (const SimFault& f : faults) {
    if (f.Hits(requestNumber)) return f;
  }
  return std::nullopt;
}

using Clock = std::chrono::steady_clock;

// The time left until `deadline` for ppoll; null (no bound) for none.
const timespec* Until(Clock::time_point deadline, timespec* storage) {
  if (deadline == Clock::time_point::max()) return nullptr;
  const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  *storage = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  return storage;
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
  input_.clear();
  queue_.Clear();
  outgoing_.Clear();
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

void SimServer::SetService(int minMs, int maxMs, unsigned seed) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_.serviceMinMs = minMs;
  config_.serviceMaxMs = maxMs;
  config_.serviceSeed = seed;
}

int SimServer::ServiceMs(const SimConfig& config, int requestNumber) {
  const std::optional<SimFault> fault = FirstHit(config.faults, requestNumber);
  if (Is(fault, SimFaultKind::Skip)) return 0;
  if (Is(fault, SimFaultKind::Late)) return fault->serviceMs > 0 ? fault->serviceMs : config.lateMs;
  return SimServiceTime(config.serviceMinMs, config.serviceMaxMs, config.serviceSeed).Of(requestNumber);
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

SimServer::Clock::duration SimServer::ByteTime() const {
  return std::chrono::nanoseconds(10'000'000'000LL / std::max(config_.baud, 1));
}

// Never blocks but in ppoll, so the line is read while a reply is due and
// going out, and Stop ends it at once.
void SimServer::Serve() {
  while (!stop_.load()) {
    const bool cut = cut_.load();
    bool writeDue = false;
    const Clock::time_point deadline = cut ? Clock::time_point::max() : Deadline(Clock::now(), &writeDue);
    pollfd fds[2] = {{wake_, POLLIN, 0}, {fd_, static_cast<short>(POLLIN | (writeDue ? POLLOUT : 0)), 0}};
    timespec timeout{};
    const int n = ::ppoll(fds, cut ? 1 : 2, Until(deadline, &timeout), nullptr);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[0].revents) return;
    if (cut) continue;
    const Clock::time_point now = Clock::now();
    if (!input_.empty() && now - lastByte_ >= kStaleGap) input_.clear();
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) ReadLine(now);
    Transmit();
    AnswerDue();
    Transmit();
  }
}

// When the loop has something to do without input: a partial frame goes
// stale, the next reply byte is due or the next request's turn comes.
// *writeDue: a byte is due already, and the line must take it.
SimServer::Clock::time_point SimServer::Deadline(Clock::time_point now, bool* writeDue) const {
  Clock::time_point deadline = input_.empty() ? Clock::time_point::max() : lastByte_ + kStaleGap;
  if (!outgoing_.Empty()) {
    *writeDue = outgoing_.NextDue() <= now;
    return *writeDue ? deadline : std::min(deadline, outgoing_.NextDue());
  }
  return queue_.Empty() ? deadline : std::min(deadline, queue_.NextStart());
}

void SimServer::ReadLine(Clock::time_point now) {
  std::uint8_t chunk[512];
  const ssize_t got = ::read(fd_, chunk, sizeof chunk);
  if (got <= 0) {
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    Pause(10);  // no master on the line just now
    return;
  }
  lastByte_ = now;
  if (input_.empty()) frameStart_ = now;
  input_.insert(input_.end(), chunk, chunk + got);
  TakeFrames();
}

// Cuts well-formed frames off the front of the input; a byte that starts no
// frame with a good CRC is dropped. Paced, a request has arrived when its
// last byte would have, counted from its first: a pseudo-terminal delivers
// it at once, a real line has taken that time already. The line carries one
// frame at a time, so the next one starts no sooner.
void SimServer::TakeFrames() {
  for (;;) {
    const std::size_t length = RequestLength(input_);
    if (length == 0 || input_.size() < length) return;
    const std::uint16_t crc = SimController::Crc16(input_.data(), length - 2);
    if (input_[length - 2] != (crc & 0xFF) || input_[length - 1] != (crc >> 8)) {
      input_.erase(input_.begin());
      continue;
    }
    const std::vector<std::uint8_t> frame(input_.begin(), input_.begin() + static_cast<long>(length));
    input_.erase(input_.begin(), input_.begin() + static_cast<long>(length));
    const Clock::time_point onWire = frameStart_ + ByteTime() * static_cast<long>(length);
    const Clock::time_point arrival = config_.pace ? std::max(lastByte_, onWire) : lastByte_;
    Handle(frame, arrival);
    frameStart_ = arrival;
  }
}

void SimServer::Handle(const std::vector<std::uint8_t>& frame, Clock::time_point arrival) {
  Record(frame);
  if (isPty_ && GetBaudRate(fd_) != config_.baud) return;  // sent at another rate: garbage to us
  if (frame[0] != config_.id) return;
  Clock::duration service{};
  std::optional<SimFault> fault = Number(&service);
  if (Is(fault, SimFaultKind::Skip)) return;
  queue_.Push({frame, std::move(fault), arrival, service});
}

// Numbers a request addressed to us; the first fault that hits it and its
// service time.
std::optional<SimFault> SimServer::Number(Clock::duration* service) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int number = ++requestCount_;
  *service = std::chrono::milliseconds(ServiceMs(config_, number));
  return FirstHit(config_.faults, number);
}

// Carries out the waiting requests whose turn has come, until one has a
// reply on its way out.
void SimServer::AnswerDue() {
  const Clock::time_point now = Clock::now();
  while (outgoing_.Empty() && !cut_.load() && !queue_.Empty() && queue_.NextStart() <= now) {
    const Clock::time_point start = queue_.NextStart();
    queue_.BusyUntil(Reply(queue_.Pop(), start));
  }
}

// Carries out a request and puts its reply on the way out from `start`, as
// its fault shapes it. Returns when the reply has gone out whole.
SimServer::Clock::time_point SimServer::Reply(const SimReplyQueue::Request& request, Clock::time_point start) {
  const std::vector<std::uint8_t>& frame = request.frame;
  std::vector<std::uint8_t> reply =
      controller_.Answer(static_cast<std::uint8_t>(config_.id), frame.data() + 1, frame.size() - 3);
  if (Is(request.fault, SimFaultKind::Cut)) {
    Cut();
    return start;
  }
  const Clock::duration byteTime = config_.pace ? ByteTime() : Clock::duration::zero();
  const Pieces pieces = Shaped(std::move(reply), request.fault, frame[1]);
  Clock::time_point end = start;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    end = outgoing_.Add(pieces[i], i ? end + std::chrono::milliseconds(config_.splitGapMs) : end, byteTime);
  }
  outgoingLate_ = Is(request.fault, SimFaultKind::Late) && !outgoing_.Empty();
  return end;
}

// Writes the reply bytes that are due. A line that fails takes the rest of
// the reply with it.
void SimServer::Transmit() {
  std::size_t count = 0;
  const std::uint8_t* due = outgoing_.Due(Clock::now(), &count);
  if (count == 0) return;
  const ssize_t n = ::write(fd_, due, count);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    outgoing_.Clear();
    return;
  }
  outgoing_.Written(static_cast<std::size_t>(n));
  if (outgoing_.Empty() && std::exchange(outgoingLate_, false)) lateSent_.fetch_add(1);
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
// so the master's next write fails. Nothing more is answered.
void SimServer::Cut() {
  cut_.store(true);
  queue_.Clear();
  outgoing_.Clear();
  if (keepSlave_ >= 0) ::close(keepSlave_);
  keepSlave_ = -1;
  ::close(fd_);
  fd_ = -1;
}
