#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The simulated controller's registers and its answers to 0x03, 0x10 and the
// 0x08 echo. Registers exist where the controller has them: the parameter
// area 0x0000-0x017F, the 64 step records 0x0400-0x07FF, 0x900C and
// 0x9208/0x920B-0x920C; an access elsewhere gets exception 0x02.
class SimController {
 public:
  SimController(int sv, int apl);

  // The reply frame (with CRC) to a well-formed request PDU, function code
  // first, addressed to `id`.
  std::vector<std::uint8_t> Answer(std::uint8_t id, const std::uint8_t* pdu, std::size_t length);

  std::uint16_t Register(std::uint32_t address) const;
  void SetRegister(std::uint32_t address, std::uint16_t value);
  static bool Exists(std::uint32_t address);

  static std::uint16_t Crc16(const std::uint8_t* data, std::size_t length);
  static void AppendCrc(std::vector<std::uint8_t>& frame);

 private:
  std::vector<std::uint8_t> Read(std::uint8_t id, const std::uint8_t* pdu, std::size_t length);
  std::vector<std::uint8_t> Write(std::uint8_t id, const std::uint8_t* pdu, std::size_t length);
  static std::vector<std::uint8_t> Exception(std::uint8_t id, std::uint8_t function, std::uint8_t code);

  mutable std::mutex mutex_;
  std::vector<std::uint16_t> registers_;
};
