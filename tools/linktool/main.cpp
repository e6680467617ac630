// vmq-link: runs one request group against a port and prints each send
// attempt, each sync the link puts before a request (with its test data) and
// its outcome, each reply's values and the outcome, one line each: every
// frame sent shows.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/CCommand.h"
#include "link/CComport.h"
#include "link/CModbus.h"
#include "platform/PlainMessageLoop.h"
#include "platform/PortMap.h"
#include "tools/common/ToolArgs.h"

namespace {

// Command-line settings; Parse requires exactly one of com (above 0) and device.
struct Options {
  int com = 0;
  std::string device;
  std::string folder;  // program folder holding System/ports
  int baud = 38400;
  int id = 1;
  int group = 0;
  int offset = 0;
  // Set by --zero: the data becomes as many zero bytes as the group's writes need, replacing any
  // --data.
  bool zero = false;
  std::vector<std::uint8_t> data;
};

int Usage() {
  std::fprintf(stderr,
               "usage: vmq-link (--com N [--folder DIR] | --device PATH) [--baud N] [--id N]\n"
               "                --group G [--offset N | --step N] [--data HEX | --zero]\n"
               "groups: 1 echo, 2/3 register 0x000C, 4 SV number, 5 encoder clear,\n"
               "        6/7 parameter area read/write, 8/9 step read/write, 10 date code,\n"
               "        11 SV and APL numbers; write groups need --data (or --zero)\n");
  return 2;
}

// Takes hex digits in pairs, skips spaces, colons and commas, and appends the bytes to out:
// "0a:FF" adds 0x0A and 0xFF, so repeated --data options add up. Any other character or an odd
// digit count gives false.
bool ParseHex(const std::string& text, std::vector<std::uint8_t>* out) {
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == ':' || c == ',') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    digits += c;
  }
  if (digits.size() % 2) return false;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    out->push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return true;
}

bool Parse(int argc, char** argv, Options* o) {
  int step = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--zero") {
      o->zero = true;
      continue;
    }
    // Every option other than --zero takes the next argument as its value, so one given last
    // without a value is rejected.
    if (!v) return false;
    ++i;
    bool ok = true;
    if (arg == "--com") ok = ToolArgToInt(v, &o->com);
    else if (arg == "--device") o->device = v;
    else if (arg == "--folder") o->folder = v;
    else if (arg == "--baud") ok = ToolArgToInt(v, &o->baud);
    else if (arg == "--id") ok = ToolArgToInt(v, &o->id);
    else if (arg == "--group") ok = ToolArgToInt(v, &o->group);
    else if (arg == "--offset") ok = ToolArgToInt(v, &o->offset);
    else if (arg == "--step") ok = ToolArgToInt(v, &step) && step >= 1 && step <= 64;
    else if (arg == "--data") ok = ParseHex(v, &o->data);
    else return false;
    if (!ok) return false;
  }
  // --step N overrides any --offset with (N - 1) * 16: step 3 gives offset 32, step 64 gives 1008.
  if (step) o->offset = (step - 1) * 16;
  // Valid only with a known group, an id from 1 to 247 and exactly one of --com and --device:
  // --com 3 alone gives true != false, both together give true != true.
  return o->group >= 1 && o->group <= static_cast<int>(CCommand::kGroupCount) &&
         (o->com > 0) != !o->device.empty() && o->id >= 1 && o->id <= 247;
}

// Bytes of data the write requests of a group take, all requests together.
std::size_t DataNeeded(std::uint32_t group) {
  const CCommand command;
  std::size_t total = 0;
  for (std::uint32_t i = 0; i < command.GetRequestCount(group); ++i) {
    // Only 0x10 write requests take data.
    if (command.GetRequestFunctionCode(group, i) != 0x10) continue;
    // Groups 7 and 9 move through their data; the others take each request's from the start.
    const bool moving = group == 7 || group == 9;
    // Example: writes of 32 and 16 bytes need 48 bytes in groups 7 and 9, and 32 in the other
    // groups.
    total = moving ? total + command.GetByteCount(group, i) : std::max<std::size_t>(total, command.GetByteCount(group, i));
  }
  return total;
}

// A sync's transmissions, each with its test data, and its outcome, each on
// a line of its own.
void PrintSync(const CModbus::SyncEvent& e) {
  using Kind = CModbus::SyncEvent::Kind;
  const unsigned request = e.requestIndex;
  switch (e.kind) {
    case Kind::Sent:
      std::printf("sync before request %u attempt %u (test data 0x%04X): sent\n", request, e.attempt, e.testData);
      break;
    case Kind::Answered:
      std::printf("sync before request %u: attempt %u answered (%u sent)\n", request, e.attempt, e.sent);
      break;
    case Kind::SendError:
      std::printf("sync before request %u attempt %u (test data 0x%04X): send error\n", request, e.attempt,
                  e.testData);
      break;
    case Kind::GivenUp:
      std::printf("sync before request %u: given up, no reply (%u sent)\n", request, e.sent);
      break;
  }
  // Flushed per line so the output keeps pace with the link when stdout is a pipe or a file.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) return Usage();
  const std::uint32_t group = static_cast<std::uint32_t>(o.group);
  const std::size_t needed = DataNeeded(group);
  if (o.zero) o.data.assign(needed, 0);
  // Extra bytes beyond what the group needs are accepted; only a shortfall stops the run.
  if (o.data.size() < needed) {
    std::fprintf(stderr, "vmq-link: group %d writes %zu bytes: give them with --data (hex) or --zero\n", o.group,
                 needed);
    return 2;
  }

  CComport port;
  if (!o.folder.empty()) port.SetProgramFolder(o.folder);
  // The open result is printed either way, and the run goes on with this handle.
  PortHandle handle = o.com ? port.Open(o.com, o.baud) : port.OpenDevice(o.device, o.baud);
  const std::string where = o.com ? "COM" + std::to_string(o.com) : o.device;
  std::printf("port %s at %d bit/s, id %d, group %d: %s\n", where.c_str(), o.baud, o.id, o.group,
              handle ? "open" : "cannot open");

  PlainMessageLoop loop;
  // The loop is made the dispatcher before the link exists and is removed only after the link is
  // gone.
  SetMessageDispatcher(&loop);
  const std::uint32_t count = CCommand().GetRequestCount(group);
  // Stays -1 until the handler sets it; RunUntil below stops as soon as it is set.
  int outcome = -1;  // 0 done, 1 given up, 2 send error
  // Declared before the handler so the lambda can reach it by reference; it is created only after
  // the handler is in place.
  std::unique_ptr<CModbus> modbus;
  loop.SetHandler([&](MessageId message, WParam w, LParam) -> LResult {
    // Both messages carry a SendStatus pointer in the WParam.
    const SendStatus& s = *reinterpret_cast<const SendStatus*>(w);
    if (message == CModbus::SendingMessage()) {
      if (s.error) {
        std::printf("request %u attempt %u: send error\n", s.requestIndex, s.attempt);
        outcome = 2;
      } else if (s.attempt >= CModbus::kGiveUpAttempt) {
        std::printf("request %u: given up, no good reply\n", s.requestIndex);
        outcome = 1;
      } else {
        std::printf("request %u attempt %u: sent\n", s.requestIndex, s.attempt);
      }
    } else if (message == CModbus::RecvDataMessage()) {
      std::printf("request %u: reply", s.requestIndex);
      // Register values are printed only for 0x03 read requests; other replies show just the line.
      if (CCommand().GetRequestFunctionCode(group, s.requestIndex) == 0x03) {
        for (std::uint32_t i = 0; i < s.valueCount; ++i) std::printf(" %u", s.values[i]);
      }
      std::printf("\n");
      // Each reply starts the next request in turn; the reply to the last one marks the run done.
      if (s.requestIndex + 1 < count) {
        modbus->SendNext();
      } else {
        outcome = 0;
      }
    }
    std::fflush(stdout);
    return 0;
  });

  // Syncs are watched before the link starts, so a sync before the first request is printed too.
  CModbus::WatchSyncs(&PrintSync);
  modbus = std::make_unique<CModbus>(nullptr, &port, handle, static_cast<std::uint32_t>(o.id), group);
  // An empty data vector, as for a group without writes, passes a null pointer.
  modbus->SetDataPointer(o.data.empty() ? nullptr : o.data.data());
  modbus->StartWithOffset(o.offset);
  // Gives the link at most 60 seconds; when that runs out the outcome is still -1 and shows as "no
  // end".
  loop.RunUntil([&] { return outcome >= 0; }, std::chrono::seconds(60));
  // Teardown runs in the reverse order of setup: link, sync watcher, port, dispatcher.
  modbus.reset();
  CModbus::WatchSyncs(nullptr);
  port.Close();
  SetMessageDispatcher(nullptr);
  static const char* const kOutcome[] = {"done", "given up", "send error"};
  std::printf("outcome: %s\n", outcome >= 0 ? kOutcome[outcome] : "no end");
  // Exit 0 only when every request got its reply; given up, send error and timeout all give 1.
  return outcome == 0 ? 0 : 1;
}
