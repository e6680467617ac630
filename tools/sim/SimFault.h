#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A fault the simulator injects into its replies.
enum class SimFaultKind {
  NoReply,     // "none": no reply at all
  BadCrc,      // "crc": the CRC's low byte inverted
  Exception,   // "exception": exception reply 0x04 (function code + 0x80)
  Noise,       // "noise": stray bytes before the reply
  WrongId,     // "wrong-id": the reply carries another slave address
  WrongCount,  // "wrong-count": a read reply with another byte count
  Split,       // "split": the reply in three pieces with gaps
  Late,        // "late": the reply after its service time
  Cut,         // "cut": the line is closed instead of replying
  WrongEcho,   // "wrong-echo": a write or echo reply whose last field differs
  Skip,        // "skip": the request is not carried out and gets no reply
};

// Which requests a fault hits: every request, or request numbers (1 is the
// first request the simulator answers) in ranges.
struct SimFault {
  SimFaultKind kind = SimFaultKind::NoReply;
  std::vector<std::pair<int, int>> ranges;  // empty: every request
  int serviceMs = 0;  // late only: from the turn to the reply; 0: the config's lateMs

  bool Hits(int requestNumber) const;
  // "kind", "kind:1,3-5", "late@MS" or "late@MS:1,3-5" (MS 1 to 60000);
  // nullopt when malformed.
  static std::optional<SimFault> Parse(const std::string& text);
  static const char* Names();  // the accepted kinds, for the usage text
};
