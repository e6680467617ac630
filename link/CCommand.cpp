/*
 * Holds each numbered group's request rows and turns a group and row index into a request PDU. Row
 * bounds-checks an index into Group's entry, ResolveKind turns block rows into reads or writes by
 * group, and BuildPdu writes the address, register count and any write data big-endian into the
 * caller's buffer. CModbus takes each request's function code and PDU from here, then its start
 * address and byte count to decode the read reply.
 */
#include "link/CCommand.h"

namespace {

// Indexed by AccessKind; entry 0 pads, so kind 1 gives 0x03, 2 gives 0x10 and 3 gives 0x08.
constexpr std::uint32_t kFunctionCodes[] = {0, 0x03, 0x10, 0x08};  // by kind 1 to 3
constexpr std::uint32_t kEchoData = 0x1234;

// The diagnostics row keeps its test data in the byte-count field, which BuildPdu sends unhalved
// as the second word.
constexpr RequestRow kEcho[] = {{kAccessDiagnostics, 0x0000, kEchoData}};
constexpr RequestRow kRegister0CBefore[] = {{kAccessRead, 0x000C, 2}, {kAccessWrite, 0x000C, 2}};
constexpr RequestRow kRegister0CAfter[] = {{kAccessRead, 0x000C, 2}, {kAccessWrite, 0x000C, 2}};
constexpr RequestRow kSvNumber[] = {{kAccessRead, 0x900C, 2}};
constexpr RequestRow kEncoderClear[] = {{kAccessWrite, 0x9208, 2}, {kAccessWrite, 0x920B, 4}};
// Sizes are bytes, two per register. The blocks tile 0x000 to 0x17F; each must start where a
// CEepromMap item starts, or DecodeReadData rejects the reply.
constexpr RequestRow kParamBlocks[] = {
    {kAccessBlock, 0x0000, 32}, {kAccessBlock, 0x0010, 32}, {kAccessBlock, 0x0020, 32},
    {kAccessBlock, 0x0030, 32}, {kAccessBlock, 0x0040, 32}, {kAccessBlock, 0x0050, 16},
    {kAccessBlock, 0x0058, 32}, {kAccessBlock, 0x0068, 16}, {kAccessBlock, 0x0070, 32},
    {kAccessBlock, 0x0080, 32}, {kAccessBlock, 0x0090, 32}, {kAccessBlock, 0x00A0, 32},
    {kAccessBlock, 0x00B0, 32}, {kAccessBlock, 0x00C0, 32}, {kAccessBlock, 0x00D0, 32},
    {kAccessBlock, 0x00E0, 32}, {kAccessBlock, 0x00F0, 32}, {kAccessBlock, 0x0100, 32},
    {kAccessBlock, 0x0110, 32}, {kAccessBlock, 0x0120, 32}, {kAccessBlock, 0x0130, 32},
    {kAccessBlock, 0x0140, 32}, {kAccessBlock, 0x0150, 32}, {kAccessBlock, 0x0160, 32},
    {kAccessBlock, 0x0170, 32},
};
constexpr RequestRow kStepRecord[] = {{kAccessBlock, 0x0400, 32}};
constexpr RequestRow kDateCode[] = {{kAccessWrite, 0x00EF, 2}};
constexpr RequestRow kSvAndApl[] = {{kAccessRead, 0x900C, 2}, {kAccessRead, 0x00EE, 2}};

template <std::size_t N>
constexpr RequestGroup Rows(const RequestRow (&rows)[N]) {
  return {static_cast<std::uint32_t>(N), rows};
}

// Entry 0 is empty so group numbers index directly; groups 6 and 7, and 8 and 9, share rows and
// differ only through ResolveKind.
constexpr RequestGroup kGroups[CCommand::kGroupCount + 1] = {
    {0, nullptr},
    Rows(kEcho),           // 1 echo test
    Rows(kRegister0CBefore),  // 2 register 0x000C before the data are written
    Rows(kRegister0CAfter),   // 3 register 0x000C after the data are written
    Rows(kSvNumber),       // 4 SV number
    Rows(kEncoderClear),   // 5 clear the encoder adjustment
    Rows(kParamBlocks),    // 6 read the parameter area
    Rows(kParamBlocks),    // 7 write the parameter area
    Rows(kStepRecord),     // 8 read one step record
    Rows(kStepRecord),     // 9 write one step record
    Rows(kDateCode),       // 10 date code
    Rows(kSvAndApl),       // 11 SV and APL numbers
};

constexpr RequestGroup kNoGroup = {0, nullptr};

// High byte first: 0x900C becomes 0x90, 0x0C.
void PutWord(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 8);
  out[1] = static_cast<std::uint8_t>(value);
}

}  // namespace

const RequestGroup& CCommand::Group(std::uint32_t group) {
  return group <= kGroupCount ? kGroups[group] : kNoGroup;
}

const RequestRow* CCommand::Row(std::uint32_t group, std::uint32_t index) {
  const RequestGroup& g = Group(group);
  return index < g.count ? &g.rows[index] : nullptr;
}

std::uint32_t CCommand::ResolveKind(std::uint32_t group, AccessKind kind) {
  if (kind != kAccessBlock) return kind;
  return (group == 7 || group == 9) ? kAccessWrite : kAccessRead;
}

std::uint32_t CCommand::GetRequestCount(std::uint32_t group) const { return Group(group).count; }

std::uint32_t CCommand::GetAddress(std::uint32_t group, std::uint32_t index) const {
  const RequestRow* row = Row(group, index);
  return row ? row->startRegister : 0;
}

std::uint32_t CCommand::GetByteCount(std::uint32_t group, std::uint32_t index) const {
  const RequestRow* row = Row(group, index);
  if (!row) return 0;
  // A 1-byte row still takes a whole register, so it counts as 2.
  return row->byteCount == 1 ? 2 : row->byteCount;
}

std::uint32_t CCommand::GetFunctionCode(std::uint32_t kind) const {
  // An unresolved kAccessBlock (4) gives 0.
  return (kind >= kAccessRead && kind <= kAccessDiagnostics) ? kFunctionCodes[kind] : 0;
}

std::uint32_t CCommand::GetRequestFunctionCode(std::uint32_t group, std::uint32_t index) const {
  const RequestRow* row = Row(group, index);
  return row ? GetFunctionCode(ResolveKind(group, row->kind)) : 0;
}

std::size_t CCommand::BuildPdu(std::uint32_t group, std::uint32_t index, std::uint8_t* output,
                               std::int32_t registerOffset, const std::uint8_t* data) const {
  const RequestRow* row = Row(group, index);
  if (!row) return 0;
  const std::uint32_t kind = ResolveKind(group, row->kind);
  const bool isEcho = kind == kAccessDiagnostics;
  // Bytes halved and rounded up: 16 bytes give 8 registers, 32 give 16.
  const std::uint32_t count = isEcho ? row->byteCount : (row->byteCount + 1) / 2;
  // Checked before anything is written, so a refused write leaves output untouched; the limit
  // keeps a write within kMaxPdu.
  if (kind == kAccessWrite && (!data || row->byteCount > kMaxPdu - 5)) return 0;
  // Example, group 7 row {0x0050, 16}, offset 0: 00 50, 00 08, then 10 and 16 data bytes, length
  // 21.
  PutWord(output, row->startRegister + static_cast<std::uint32_t>(registerOffset));
  PutWord(output + 2, count);
  if (kind != kAccessWrite) return 4;
  output[4] = static_cast<std::uint8_t>(row->byteCount);
  for (std::uint32_t i = 0; i < row->byteCount; ++i) output[5 + i] = data[i];
  return 5 + row->byteCount;
}
