/*
 * Simulates the controller's registers in a table of 65,536 words and turns each request PDU into
 * a complete reply frame with its CRC. Answer picks the handler by function code. Read and Write
 * first check the request's shape, then that every register it names exists, and only then touch
 * the table. One mutex guards the table, so Register, SetRegister, the area copies and the read
 * and write loops can run from different threads.
 */
#include "tools/sim/SimController.h"

namespace {

// An inclusive register range that exists on the controller.
struct Area {
  std::uint32_t first;
  std::uint32_t last;
};

constexpr Area kAreas[] = {
    {0x0000, 0x017F}, {0x0400, 0x07FF}, {0x900C, 0x900C}, {0x9208, 0x9208}, {0x920B, 0x920C},
};

constexpr std::uint8_t kIllegalFunction = 0x01;
constexpr std::uint8_t kIllegalAddress = 0x02;
constexpr std::uint8_t kIllegalValue = 0x03;
constexpr std::uint32_t kOwnHighByteRegister = 0x000C;

std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// True only when every register in [start, start + count) exists; a count of 0 gives false.
bool RangeExists(std::uint32_t start, std::uint32_t count) {
  for (std::uint32_t r = start; r < start + count; ++r) {
    if (!SimController::Exists(r)) return false;
  }
  return count > 0;
}

}  // namespace

SimController::SimController(int sv, int apl, int reg0cHigh) : registers_(0x10000, 0) {
  // A recognisable pattern, so that a value read from the wrong register shows.
  for (std::uint32_t r = 0; r < 0x10000; ++r) {
    // Example: register 0x0001 starts as 0x1335, and register 0x0400 as 0x1634 (0x41634 cut to 16
    // bits).
    if (Exists(r)) registers_[r] = static_cast<std::uint16_t>(r * 0x0101u + 0x1234u);
  }
  registers_[0x900C] = static_cast<std::uint16_t>(sv);
  registers_[0x00EE] = static_cast<std::uint16_t>(apl);
  // The given high byte over a low byte of 0x01: 0x5A gives 0x5A01.
  registers_[kOwnHighByteRegister] = static_cast<std::uint16_t>(((reg0cHigh & 0xFF) << 8) | 0x01);
}

bool SimController::Exists(std::uint32_t address) {
  for (const Area& area : kAreas) {
    if (address >= area.first && address <= area.last) return true;
  }
  return false;
}

std::uint16_t SimController::Register(std::uint32_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The address is masked to 16 bits, so any address lands in the table.
  return registers_[address & 0xFFFF];
}

void SimController::SetRegister(std::uint32_t address, std::uint16_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  registers_[address & 0xFFFF] = value;
}

void SimController::CopyOut(std::uint32_t first, std::uint8_t* bytes, std::size_t size) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Word by word, high byte first; an odd last byte is left untouched. first + size / 2 must stay
  // inside the table.
  for (std::size_t i = 0; i < size / 2; ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(registers_[first + i] >> 8);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(registers_[first + i]);
  }
}

void SimController::CopyIn(std::uint32_t first, const std::uint8_t* bytes, std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Loads raw words, register 0x000C's high byte included, unlike a 0x10 write.
  for (std::size_t i = 0; i < size / 2; ++i) registers_[first + i] = Word(bytes + 2 * i);
}

ParamImage SimController::ParamArea() const {
  ParamImage image;
  CopyOut(kParamFirst, image.data(), image.bytes.size());
  return image;
}

StepImage SimController::StepArea() const {
  StepImage image;
  CopyOut(kStepFirst, image.data(), image.bytes.size());
  return image;
}

void SimController::LoadParamArea(const ParamImage& image) { CopyIn(kParamFirst, image.data(), image.bytes.size()); }

void SimController::LoadStepArea(const StepImage& image) { CopyIn(kStepFirst, image.data(), image.bytes.size()); }

// The Modbus RTU CRC-16: start value 0xFFFF, reflected polynomial 0xA001, bits taken low first.
std::uint16_t SimController::Crc16(const std::uint8_t* data, std::size_t length) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    crc = static_cast<std::uint16_t>(crc ^ data[i]);
    for (int bit = 0; bit < 8; ++bit) {
      const bool lsb = crc & 1;
      crc = static_cast<std::uint16_t>(crc >> 1);
      if (lsb) crc = static_cast<std::uint16_t>(crc ^ 0xA001);
    }
  }
  return crc;
}

void SimController::AppendCrc(std::vector<std::uint8_t>& frame) {
  const std::uint16_t crc = Crc16(frame.data(), frame.size());
  // Low byte first, the order in which Modbus RTU sends the CRC.
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

std::vector<std::uint8_t> SimController::Exception(std::uint8_t id, std::uint8_t function, std::uint8_t code) {
  std::vector<std::uint8_t> reply{id, static_cast<std::uint8_t>(function | 0x80), code};
  AppendCrc(reply);
  return reply;
}

std::vector<std::uint8_t> SimController::Answer(std::uint8_t id, const std::uint8_t* pdu, std::size_t length) {
  switch (pdu[0]) {
    case 0x03:
      return Read(id, pdu, length);
    case 0x10:
      return Write(id, pdu, length);
    case 0x08: {
      // Only subfunction 0 with exactly two data bytes is answered, by echoing the PDU; anything
      // else gets illegal function.
      if (length != 5 || Word(pdu + 1) != 0) return Exception(id, pdu[0], kIllegalFunction);
      std::vector<std::uint8_t> reply{id};
      reply.insert(reply.end(), pdu, pdu + length);
      AppendCrc(reply);
      return reply;
    }
    default:
      return Exception(id, pdu[0], kIllegalFunction);
  }
}

std::vector<std::uint8_t> SimController::Read(std::uint8_t id, const std::uint8_t* pdu, std::size_t length) {
  const std::uint32_t start = Word(pdu + 1);
  const std::uint32_t count = Word(pdu + 3);
  // Shape is checked before addresses, so a bad count gets 0x03 even where the range does not
  // exist. The 125-register cap keeps the byte count (up to 250) in one byte.
  if (length != 5 || count == 0 || count > 125) return Exception(id, 0x03, kIllegalValue);
  if (!RangeExists(start, count)) return Exception(id, 0x03, kIllegalAddress);
  std::vector<std::uint8_t> reply{id, 0x03, static_cast<std::uint8_t>(count * 2)};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::uint32_t r = start; r < start + count; ++r) PutWord(reply, registers_[r]);
  }
  AppendCrc(reply);
  return reply;
}

std::vector<std::uint8_t> SimController::Write(std::uint8_t id, const std::uint8_t* pdu, std::size_t length) {
  const std::uint32_t start = Word(pdu + 1);
  const std::uint32_t count = Word(pdu + 3);
  // The byte count must match the register count and the PDU must end right after the data: two
  // registers need pdu[5] = 4 and a length of 10.
  if (length < 6 || count == 0 || count > 123 || pdu[5] != count * 2 || length != 6 + count * 2u) {
    return Exception(id, 0x10, kIllegalValue);
  }
  if (!RangeExists(start, count)) return Exception(id, 0x10, kIllegalAddress);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint16_t value = Word(pdu + 6 + 2 * i);
      if (start + i == kOwnHighByteRegister) {
        // Keeps the stored high byte: with 0x5A01 held, a write of 0x1234 stores 0x5A34.
        value = static_cast<std::uint16_t>((registers_[start + i] & 0xFF00) | (value & 0x00FF));
      }
      registers_[start + i] = value;
    }
  }
  // The reply echoes the start and count read from the request.
  std::vector<std::uint8_t> reply{id, 0x10};
  PutWord(reply, start);
  PutWord(reply, count);
  AppendCrc(reply);
  return reply;
}
