/*
 * Reads group 6 the plain way over a raw serial line. Each request is written at most three times.
 * Any read reply with a good CRC that decodes is taken as the current request's and then checked
 * against the controller. FrameReader buffers the incoming bytes and cuts them into frames by
 * slave id and function code. One reader serves every Exchange of a run, so bytes left over after
 * one reply carry into the next request's wait.
 */
#include "tools/bench/PlainRun.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "link/CCommand.h"
#include "link/CModbus.h"
#include "link/CTimer.h"
#include "platform/SerialPort.h"
#include "tools/bench/PacedSim.h"
#include "tools/bench/ParamReadRun.h"
#include "tools/bench/ReadCheck.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint8_t kRead = 0x03;
constexpr int kMostSends = 3;

// The bytes from the line, cut into frames by their headers.
class FrameReader {
 public:
  explicit FrameReader(SerialPort& port) : port_(port) {}

  // The next whole frame with a good CRC before `deadline`; false when none came.
  bool Next(Clock::time_point deadline, std::vector<std::uint8_t>* frame) {
    // Each pass first tries the buffered bytes, so a frame already read returns at once without
    // polling.
    for (;;) {
      if (Take(frame)) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // At or past the deadline this returns false, and any partial frame stays buffered for the
      // next call.
      if (left.count() <= 0) return false;
      pollfd fd{port_.Fd(), POLLIN, 0};
      // One millisecond is added so truncation to whole milliseconds does not end the wait just
      // short of the deadline. A time-out or a failed poll loops back to the deadline check.
      if (::poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      std::uint8_t chunk[256];
      const long n = port_.Read(chunk, sizeof chunk);
      // A read error ends the wait as though no frame came.
      if (n < 0) return false;
      input_.insert(input_.end(), chunk, chunk + n);
    }
  }

 private:
  // Fewer than 3 bytes gives 0 (unknown). A function with the high bit set (a Modbus exception) is
  // 5 bytes. A read reply is 5 plus its byte count, so 50 data bytes gives 55. Anything else is
  // taken as 8.
  static std::size_t LengthOf(const std::vector<std::uint8_t>& in) {
    if (in.size() < 3) return 0;
    if (in[1] & 0x80) return 5;
    return in[1] == kRead ? 5u + in[2] : 8u;
  }

  // Leading bytes that are not the slave id are dropped, so reading picks up again after noise or
  // a cut-off frame.
  bool Take(std::vector<std::uint8_t>* frame) {
    while (!input_.empty() && input_[0] != kSimId) input_.erase(input_.begin());
    const std::size_t n = LengthOf(input_);
    if (n == 0 || input_.size() < n) return false;
    frame->assign(input_.begin(), input_.begin() + static_cast<long>(n));
    // The CRC covers all but the last two bytes, which hold it low byte first.
    const std::uint16_t crc = CModbus::Crc16(frame->data(), n - 2);
    const bool good = ((*frame)[n - 2] | (*frame)[n - 1] << 8) == crc;
    // A good frame is removed whole. A bad CRC drops only the first byte and recurses, so a frame
    // starting inside the rejected span can still be found.
    input_.erase(input_.begin(), good ? input_.begin() + static_cast<long>(n) : input_.begin() + 1);
    return good || Take(frame);
  }

  SerialPort& port_;
  std::vector<std::uint8_t> input_;
};

// The link's own PDU for the request, framed with the slave id and the read function, and given a
// CRC appended low byte first to match Take.
std::vector<std::uint8_t> Request(std::uint32_t index) {
  std::uint8_t pdu[CCommand::kMaxPdu];
  const std::size_t length = CCommand().BuildPdu(kParamGroup, index, pdu, 0, nullptr);
  std::vector<std::uint8_t> frame{kSimId, kRead};
  frame.insert(frame.end(), pdu, pdu + length);
  const std::uint16_t crc = CModbus::Crc16(frame.data(), frame.size());
  frame.push_back(static_cast<std::uint8_t>(crc));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
  return frame;
}

// Sends request `index` until a read reply that decodes comes; false after
// the last send went unanswered or the line failed.
bool Exchange(SerialPort& port, FrameReader& reader, const ReadCheck& check, std::uint32_t index, LossRun& run) {
  const std::vector<std::uint8_t> request = Request(index);
  const std::uint32_t start = CCommand().GetAddress(kParamGroup, index);
  // Each send gets a fresh deadline of CTimer::kDelay. While waiting, frames that are not read
  // replies, or do not decode, are skipped.
  for (int sent = 1; sent <= kMostSends; ++sent) {
    if (!port.Write(request.data(), request.size())) return false;
    run.mostForOneRequest = std::max(run.mostForOneRequest, sent);
    const Clock::time_point deadline = Clock::now() + CTimer::kDelay;
    std::vector<std::uint8_t> frame;
    while (reader.Next(deadline, &frame)) {
      SendStatus status;
      status.requestIndex = index;
      // The values are decoded as if they started at this request's address. A late reply to
      // another request can decode too; check.Own then marks it wrong.
      if (frame[1] != kRead || !CModbus::DecodeReadData(status, start, frame.data() + 3, frame[2])) continue;
      run.wrong = run.wrong || !check.Own(status);
      return true;
    }
  }
  return false;
}

}  // namespace

LossRun RunPlain(const std::vector<SimFault>& faults, const ServiceTimes& service) {
  LossRun run;
  std::unique_ptr<SimServer> sim = StartPacedSim(kLossBaud, faults, service);
  if (!sim) return run;
  std::unique_ptr<SerialPort> port = SerialPort::Open(sim->Path());
  if (!port || !port->Configure(kLossBaud)) {
    std::fprintf(stderr, "cannot open the simulator's line\n");
    return run;
  }
  const ReadCheck check(sim->Controller(), kParamGroup);
  FrameReader reader(*port);
  const Clock::time_point begin = Clock::now();
  const std::uint32_t count = CCommand().GetRequestCount(kParamGroup);
  // The loop stops at the first request that fails all its sends or a write, and index then names
  // that request.
  std::uint32_t index = 0;
  while (index < count && Exchange(*port, reader, check, index, run)) ++index;
  run.done = index == count;
  // Any request left unanswered counts as given up, a failed write included, so a plain run is
  // never unended.
  run.gaveUp = !run.done;
  run.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  port.reset();
  // Only request frames are written on this path, so syncs stays 0 and every transmission beyond
  // 25 is a resend.
  run.transmissions = sim->RequestCount();
  sim->Stop();
  return run;
}

}  // namespace bench
