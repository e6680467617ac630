#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/sim/SimConfig.h"
#include "tools/sim/SimController.h"
#include "tools/sim/SimOutgoing.h"
#include "tools/sim/SimReplyQueue.h"

// The simulated controller on a line: the master side of a pseudo-terminal
// (the link opens Path()) or a real serial device. Serves Modbus RTU
// requests on its own thread between Start and Stop, one at a time and in
// the order they came: requests that arrive while a reply is due (a late
// one, say) wait their turn, and the line is read all the while.
class SimServer {
 public:
  static std::unique_ptr<SimServer> CreatePty(const SimConfig& config, std::string* error);
  static std::unique_ptr<SimServer> OpenDevice(const std::string& device, const SimConfig& config,
                                               std::string* error);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // The path a master opens: the pseudo-terminal's slave side, or the device.
  const std::string& Path() const { return path_; }
  void Start();
  void Stop();

  SimController& Controller() { return controller_; }
  // Replaces the faults and numbers the following requests from 1 again.
  void SetFaults(std::vector<SimFault> faults);
  // Replaces the random service time (SimConfig's serviceMinMs, serviceMaxMs,
  // serviceSeed) from the next request on; the numbering goes on.
  void SetService(int minMs, int maxMs, unsigned seed);
  // The time from the controller's turn to the reply of request n under
  // `config`: a late fault's, the random one or zero (a skipped request is
  // never turned to).
  static int ServiceMs(const SimConfig& config, int requestNumber);
  // Requests addressed to this slave at its rate, answered or not.
  int RequestCount() const;
  // Every well-formed frame received, in order.
  std::vector<std::vector<std::uint8_t>> Received() const;
  bool IsCut() const { return cut_.load(); }
  // Late replies that have gone out whole since the start.
  int LateSent() const { return lateSent_.load(); }

 private:
  SimServer(int fd, int keepSlave, bool isPty, std::string path, const SimConfig& config);
  using Clock = std::chrono::steady_clock;

  void Serve();
  Clock::time_point Deadline(Clock::time_point now, bool* writeDue) const;
  void ReadLine(Clock::time_point now);
  void TakeFrames();
  void Handle(const std::vector<std::uint8_t>& frame, Clock::time_point arrival);
  std::optional<SimFault> Number(Clock::duration* service);
  void AnswerDue();
  Clock::time_point Reply(const SimReplyQueue::Request& request, Clock::time_point start);
  void Transmit();
  void Record(const std::vector<std::uint8_t>& frame);
  void Cut();
  bool Pause(int milliseconds);      // false when stopped meanwhile
  Clock::duration ByteTime() const;  // one byte on the wire: 10 bits (8N1)

  int fd_;
  int keepSlave_;  // our own open slave side keeps the line up between masters
  const bool isPty_;
  const std::string path_;
  SimConfig config_;
  SimController controller_;
  // The serve thread's own: the partial frame, the waiting requests and the
  // reply going out.
  std::vector<std::uint8_t> input_;
  Clock::time_point lastByte_{};
  Clock::time_point frameStart_{};
  SimReplyQueue queue_;
  SimOutgoing outgoing_;
  bool outgoingLate_ = false;
  int wake_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> cut_{false};
  std::atomic<int> lateSent_{0};
  mutable std::mutex mutex_;  // faults, service times, numbering, record
  int requestCount_ = 0;
  std::vector<std::vector<std::uint8_t>> received_;
};
