#pragma once

#include <cstddef>
#include <cstdint>

#include "link/AccessKind.h"
#include "link/RequestGroup.h"

// The table of the eleven request groups and the PDU of each request.
// Stateless; callers make one where they need it. A group or index outside
// the table reads as an empty request (count 0, PDU length 0).
class CCommand {
 public:
  static constexpr std::uint32_t kGroupCount = 11;
  static constexpr std::size_t kMaxPdu = 5 + 32;  // a 32-byte write

  virtual ~CCommand() = default;

  std::uint32_t GetRequestCount(std::uint32_t group) const;
  std::uint32_t GetAddress(std::uint32_t group, std::uint32_t index) const;
  // Expected byte count of a read reply and the step of the write-data pointer.
  std::uint32_t GetByteCount(std::uint32_t group, std::uint32_t index) const;
  std::uint32_t GetFunctionCode(std::uint32_t kind) const;
  std::uint32_t GetRequestFunctionCode(std::uint32_t group, std::uint32_t index) const;
  // Start register + offset, register count and, for a write, the byte count
  // and that many bytes of data. Returns the PDU length (4, or 5 + byte
  // count), or 0 when the request is outside the table or a write lacks data.
  std::size_t BuildPdu(std::uint32_t group, std::uint32_t index, std::uint8_t* output,
                       std::int32_t registerOffset, const std::uint8_t* data) const;

  // The group's table entry; entry 0 and groups beyond 11 are empty.
  static const RequestGroup& Group(std::uint32_t group);

 private:
  static const RequestRow* Row(std::uint32_t group, std::uint32_t index);
  static std::uint32_t ResolveKind(std::uint32_t group, AccessKind kind);
};
