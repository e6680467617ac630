// vmq-bench-link: the master's own time per request (from a reply's last
// byte to the next request's first byte, as the slave sees them) and the CPU
// time the master uses while it waits for replies; our link against a
// libmodbus master running the same request sequence (the 25 reads of the
// parameter area). The slave is a child process on a pseudo-terminal, so the
// CPU figures are the master's alone.
#include <fcntl.h>
#include <modbus.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "link/CCommand.h"
#include "link/CComport.h"
#include "link/CModbus.h"
#include "platform/PlainMessageLoop.h"
#include "tools/sim/SimController.h"

namespace {

using Clock = std::chrono::steady_clock;
// Both masters use this rate, slave id and group, so they send the same sequence of requests.
constexpr int kBaud = 38400;
constexpr int kId = 1;
constexpr std::uint32_t kGroup = 6;

// Gaps in microseconds from the end of the slave's last reply to the start of the next frame, as
// the slave measured them. requests counts the gaps, which is one less than the requests the slave
// answered.
struct SlaveStats {
  long requests = 0;
  double medianUs = 0;
  double meanUs = 0;
  double p90Us = 0;
};

// A slave in a child process, forked before any thread exists.
struct Slave {
  // pid stays -1 when the terminal or the pipes could not be set up; main checks for that.
  pid_t pid = -1;
  std::string path;
  int control = -1;  // closing it ends the slave, which then reports
  int results = -1;
};

long Micros(Clock::duration d) { return std::chrono::duration_cast<std::chrono::microseconds>(d).count(); }

// The child loop gathers bytes into a frame, answers it through SimController, and records the gap
// before every frame that follows a reply. Any event on the control pipe, including its close,
// ends the loop, and the summary is then written to the results pipe.
void ServeChild(int master, int control, int results, int replyDelayMs) {
  SimController controller(300, 20099);
  std::vector<std::uint8_t> buffer;
  std::vector<long> gaps;
  Clock::time_point frameStart{};
  Clock::time_point lastReplyEnd{};
  bool replied = false;
  for (;;) {
    pollfd fds[2] = {{control, POLLIN, 0}, {master, POLLIN, 0}};
    // A failed poll, such as one interrupted by a signal, is simply retried.
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents) break;
    const Clock::time_point now = Clock::now();
    std::uint8_t chunk[512];
    const ssize_t n = ::read(master, chunk, sizeof chunk);
    // A read that returns nothing or fails sleeps 1 ms before polling again.
    if (n <= 0) {
      ::usleep(1000);
      continue;
    }
    // A frame's start is the time taken before reading its first chunk, and the gap is measured to
    // it.
    if (buffer.empty()) frameStart = now;
    buffer.insert(buffer.end(), chunk, chunk + n);
    // A function 0x10 frame is 9 bytes plus the byte count at offset 6, so its length is unknown
    // until 7 bytes are in; a write of 4 registers has byte count 8 and needs 17 bytes. Every
    // other frame is taken as 8 bytes, the size of a read request.
    const std::size_t need = buffer.size() >= 2 && buffer[1] == 0x10 ? (buffer.size() >= 7 ? 9u + buffer[6] : 0) : 8;
    // An incomplete frame waits for more bytes.
    if (need == 0 || buffer.size() < need) continue;
    if (replied) gaps.push_back(Micros(frameStart - lastReplyEnd));
    // The frame goes in without its id byte and two CRC bytes; for an 8-byte read, that is the 5
    // bytes from the function code on.
    std::vector<std::uint8_t> reply = controller.Answer(kId, buffer.data() + 1, need - 3);
    buffer.clear();
    // The slow slaves delay every reply here; this is the wait during which the master's CPU is
    // measured.
    if (replyDelayMs) ::usleep(static_cast<useconds_t>(replyDelayMs) * 1000);
    [[maybe_unused]] ssize_t w = ::write(master, reply.data(), reply.size());
    // The next gap is measured from after write returns.
    lastReplyEnd = Clock::now();
    replied = true;
  }
  // Sorting puts the median at element k/2 and p90 at element k*9/10; with 199 gaps, those are
  // elements 99 and 179.
  std::sort(gaps.begin(), gaps.end());
  double sum = 0;
  for (long g : gaps) sum += static_cast<double>(g);
  char text[200];
  const std::size_t k = gaps.size();
  // With no gaps, zeros are printed instead of indexing an empty vector.
  const int len = std::snprintf(text, sizeof text, "%zu %ld %f %ld\n", k, k ? gaps[k / 2] : 0L,
                                k ? sum / static_cast<double>(k) : 0.0, k ? gaps[k * 9 / 10] : 0L);
  [[maybe_unused]] ssize_t w = ::write(results, text, static_cast<std::size_t>(len));
}

std::vector<int> g_parentEnds;  // the parent's ends of earlier slaves' pipes

Slave ForkSlave(int replyDelayMs) {
  Slave slave;
  // The child serves the master side of this pseudo-terminal pair, and the masters under test open
  // the other side by its path.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  char name[128] = {};
  // Any failure here returns a Slave with pid -1.
  if (master < 0 || ::grantpt(master) || ::unlockpt(master) || ::ptsname_r(master, name, sizeof name)) return slave;
  termios tio{};
  ::tcgetattr(master, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(master, TCSANOW, &tio);
  int control[2];
  int results[2];
  if (::pipe(control) || ::pipe(results)) return slave;
  const int keep = ::open(name, O_RDWR | O_NOCTTY);  // keeps the line up between masters
  slave.pid = ::fork();
  if (slave.pid == 0) {
    ::close(control[1]);
    ::close(results[0]);
    for (int fd : g_parentEnds) ::close(fd);  // else an earlier slave never sees its end
    ServeChild(master, control[0], results[1], replyDelayMs);
    ::_exit(0);
  }
  ::close(keep);
  ::close(master);
  ::close(control[0]);
  ::close(results[1]);
  // Recorded so that every later child closes them.
  g_parentEnds.push_back(control[1]);
  g_parentEnds.push_back(results[0]);
  slave.path = name;
  slave.control = control[1];
  slave.results = results[0];
  return slave;
}

// Closing control makes the child's poll wake and end its loop; the read then waits for the
// child's summary. The fields come in the order requests, median, mean, p90.
SlaveStats Finish(Slave& slave) {
  ::close(slave.control);
  char text[200] = {};
  [[maybe_unused]] ssize_t n = ::read(slave.results, text, sizeof text - 1);
  ::close(slave.results);
  ::waitpid(slave.pid, nullptr, 0);
  SlaveStats stats;
  long median = 0;
  long p90 = 0;
  // If nothing was read, the zeroed text leaves all statistics at zero.
  std::sscanf(text, "%ld %ld %lf %ld", &stats.requests, &median, &stats.meanUs, &p90);
  stats.medianUs = static_cast<double>(median);
  stats.p90Us = static_cast<double>(p90);
  return stats;
}

// User plus system time of the whole process, all its threads included; the forked slaves are not
// counted, since RUSAGE_SELF excludes children.
double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct RunResult {
  bool ok = false;
  double cpuSeconds = 0;
  double wallSeconds = 0;
  long requests = 0;
  long sends = 0;  // of our link: every transmission
};

// Our link: group 6 again and again, each reply sending the next request
// from the UI thread, as the dialogs do.
RunResult RunOurs(const std::string& path, int rounds) {
  RunResult result;
  CComport port;
  PortHandle handle = port.OpenDevice(path, kBaud);
  if (!handle) return result;
  PlainMessageLoop loop;
  // The link's messages reach the handler through this loop; the dispatcher is cleared again
  // before the function returns.
  SetMessageDispatcher(&loop);
  const std::uint32_t count = CCommand().GetRequestCount(kGroup);
  int roundsLeft = rounds;
  bool failed = false;
  std::unique_ptr<CModbus> modbus;
  // The handler drives the rounds: each reply sends the next request, the last reply of a round
  // restarts the group, and the last reply of the last round quits.
  loop.SetHandler([&](MessageId message, WParam w, LParam) -> LResult {
    // Both message kinds carry a SendStatus pointer in WParam.
    const SendStatus& s = *reinterpret_cast<const SendStatus*>(w);
    // An error, or a send that reaches the give-up attempt, ends the whole run as failed.
    if (message == CModbus::SendingMessage() && (s.error || s.attempt >= CModbus::kGiveUpAttempt)) {
      failed = true;
      loop.Quit();
    } else if (message == CModbus::SendingMessage()) {
      // Every other send counts, retransmissions included, so sends above requests shows the
      // repeats.
      ++result.sends;
    } else if (message == CModbus::RecvDataMessage()) {
      ++result.requests;
      if (s.requestIndex + 1 < count) {
        modbus->SendNext();
      } else if (--roundsLeft > 0) {
        modbus->SetRequestGroup(kGroup);
        modbus->SendCurrent();
      } else {
        loop.Quit();
      }
    }
    return 0;
  });
  const double cpu0 = CpuSeconds();
  const Clock::time_point t0 = Clock::now();
  // The link is built after the handler is set and the clocks have started, so its construction is
  // timed; the handler reaches it through the captured pointer.
  modbus = std::make_unique<CModbus>(nullptr, &port, handle, kId, kGroup);
  modbus->SendCurrent();
  loop.Run();  // no periodic wake-ups: only the link's own threads work
  result.wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  result.cpuSeconds = CpuSeconds() - cpu0;
  // The link is destroyed before its port is closed.
  modbus.reset();
  port.Close();
  SetMessageDispatcher(nullptr);
  result.ok = !failed;
  return result;
}

// The same request sequence runs through libmodbus in a blocking loop; any read that does not
// return every register asked for stops all the rounds.
RunResult RunLibmodbus(const std::string& path, int rounds) {
  RunResult result;
  modbus_t* ctx = modbus_new_rtu(path.c_str(), kBaud, 'N', 8, 1);
  if (!ctx || modbus_set_slave(ctx, kId) != 0 || modbus_connect(ctx) != 0) {
    if (ctx) modbus_free(ctx);
    return result;
  }
  modbus_set_response_timeout(ctx, 1, 0);
  const CCommand command;
  std::uint16_t registers[64];
  const double cpu0 = CpuSeconds();
  const Clock::time_point t0 = Clock::now();
  result.ok = true;
  for (int r = 0; r < rounds && result.ok; ++r) {
    for (std::uint32_t i = 0; i < command.GetRequestCount(kGroup); ++i) {
      // Byte counts are halved into registers: 8 bytes read 4 registers.
      const int regs = static_cast<int>(command.GetByteCount(kGroup, i) / 2);
      if (modbus_read_registers(ctx, static_cast<int>(command.GetAddress(kGroup, i)), regs, registers) != regs) {
        result.ok = false;
        break;
      }
      ++result.requests;
    }
  }
  result.wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  result.cpuSeconds = CpuSeconds() - cpu0;
  modbus_close(ctx);
  modbus_free(ctx);
  return result;
}

void Report(const char* who, const RunResult& run, const SlaveStats& gaps) {
  std::printf("  %-9s %s  %5ld requests  turnaround median %7.1f us  mean %7.1f us  p90 %7.1f us", who,
              run.ok ? "ok    " : "FAILED", run.requests, gaps.medianUs, gaps.meanUs, gaps.p90Us);
  // libmodbus leaves sends at zero, so this note only appears for our link.
  if (run.sends > run.requests) std::printf("  (%ld sent again)", run.sends - run.requests);
  std::printf("\n");
}

void ReportCpu(const char* who, const RunResult& run, int delayMs) {
  // The slave's total wait is requests times the delay: 50 requests at 20 ms is 1.00 s. CPU is
  // shown as a share of that wait and per request.
  const double waiting = static_cast<double>(run.requests) * delayMs / 1000.0;
  std::printf("  %-9s %s  %5ld requests  waited %.2f s  CPU %.1f ms (%.2f%% of the wait, %.1f us per request)\n",
              who, run.ok ? "ok    " : "FAILED", run.requests, waiting, run.cpuSeconds * 1e3,
              waiting > 0 ? 100.0 * run.cpuSeconds / waiting : 0.0,
              run.requests ? run.cpuSeconds * 1e6 / static_cast<double>(run.requests) : 0.0);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // For an even count this takes the upper middle: 4 values give v[2].
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Line buffering prints each row as soon as it is complete.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The rounds come from the first argument, at least 1, and default to 8 without one; non-numeric
  // text also gives 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  constexpr int kBlocks = 5;  // ours and libmodbus alternate, so that both see the same machine
  constexpr int kSlowDelayMs = 20;
  constexpr int kSlowRounds = 2;
  // Every slave is forked before the first thread starts.
  std::vector<Slave> fast;
  // Two slaves per block, one for each master, because a slave's statistics are only read when it
  // ends.
  for (int i = 0; i < 2 * kBlocks; ++i) fast.push_back(ForkSlave(0));
  std::vector<Slave> slow;
  for (int i = 0; i < 2 * kBlocks; ++i) slow.push_back(ForkSlave(kSlowDelayMs));
  bool forked = true;
  for (const Slave& slave : fast) forked = forked && slave.pid >= 0;
  for (const Slave& slave : slow) forked = forked && slave.pid >= 0;
  if (!forked) {
    std::fprintf(stderr, "vmq-bench-link: cannot start the simulated slaves\n");
    return 1;
  }

  std::printf("Master turnaround: the slave's reply end to the next request's first byte\n");
  std::printf("(%d blocks each of %d rounds of the %u reads of group %u, %d bit/s, pseudo-terminal)\n", kBlocks,
              rounds, CCommand().GetRequestCount(kGroup), kGroup, kBaud);
  bool ok = true;
  std::vector<double> oursMedians;
  std::vector<double> theirsMedians;
  for (int b = 0; b < kBlocks; ++b) {
    // Ours runs on the even slave and libmodbus on the odd one. Each slave is finished right after
    // its run, so its gaps belong to that master alone.
    const RunResult ours = RunOurs(fast[2 * b].path, rounds);
    const SlaveStats oursGaps = Finish(fast[2 * b]);
    const RunResult theirs = RunLibmodbus(fast[2 * b + 1].path, rounds);
    const SlaveStats theirsGaps = Finish(fast[2 * b + 1]);
    Report("vmq link", ours, oursGaps);
    Report("libmodbus", theirs, theirsGaps);
    ok = ok && ours.ok && theirs.ok;
    oursMedians.push_back(oursGaps.medianUs);
    theirsMedians.push_back(theirsGaps.medianUs);
  }
  const double oursMedian = Median(oursMedians);
  const double theirsMedian = Median(theirsMedians);
  // A ratio below 1 means our turnaround was the shorter.
  std::printf("  median of the block medians: vmq link %.1f us, libmodbus %.1f us, ratio %.2f\n", oursMedian,
              theirsMedian, theirsMedian > 0 ? oursMedian / theirsMedian : 0.0);

  std::printf("CPU while waiting: every reply %d ms late, %d blocks each of %d rounds\n", kSlowDelayMs, kBlocks,
              kSlowRounds);
  std::vector<double> oursCpu;
  std::vector<double> theirsCpu;
  for (int b = 0; b < kBlocks; ++b) {
    const RunResult ours = RunOurs(slow[2 * b].path, kSlowRounds);
    Finish(slow[2 * b]);
    const RunResult theirs = RunLibmodbus(slow[2 * b + 1].path, kSlowRounds);
    Finish(slow[2 * b + 1]);
    ReportCpu("vmq link", ours, kSlowDelayMs);
    ReportCpu("libmodbus", theirs, kSlowDelayMs);
    ok = ok && ours.ok && theirs.ok;
    // CPU per request in microseconds, or zero when no request succeeded.
    oursCpu.push_back(ours.requests ? ours.cpuSeconds * 1e6 / static_cast<double>(ours.requests) : 0.0);
    theirsCpu.push_back(theirs.requests ? theirs.cpuSeconds * 1e6 / static_cast<double>(theirs.requests) : 0.0);
  }
  const double oursPerRequest = Median(oursCpu);
  const double theirsPerRequest = Median(theirsCpu);
  std::printf("  median of the blocks' CPU per request: vmq link %.1f us, libmodbus %.1f us, ratio %.2f\n",
              oursPerRequest, theirsPerRequest, theirsPerRequest > 0 ? oursPerRequest / theirsPerRequest : 0.0);
  return ok ? 0 : 1;
}
