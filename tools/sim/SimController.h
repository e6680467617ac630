#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "link/ParamImage.h"
#include "link/StepImage.h"

// The simulated controller's registers and its answers to 0x03, 0x10 and the
// 0x08 echo. Registers exist where the controller has them: the parameter
// area 0x0000-0x017F, the 64 step records 0x0400-0x07FF, 0x900C and
// 0x9208/0x920B-0x920C; an access elsewhere gets exception 0x02. It holds
// what is written and answers reads from what it holds, except that the high
// byte of register 0x000C is its own: a write changes only the low byte.
class SimController {
 public:
  static constexpr std::uint32_t kParamFirst = 0x0000;
  static constexpr std::uint32_t kStepFirst = 0x0400;

  SimController(int sv, int apl, int reg0cHigh = 0x5A);

  // The reply frame (with CRC) to a well-formed request PDU, function code
  // first, addressed to `id`.
  std::vector<std::uint8_t> Answer(std::uint8_t id, const std::uint8_t* pdu, std::size_t length);

  std::uint16_t Register(std::uint32_t address) const;
  void SetRegister(std::uint32_t address, std::uint16_t value);
  static bool Exists(std::uint32_t address);

  // The parameter area 0x0000-0x017F and the step records 0x0400-0x07FF as
  // the program's images (register r at bytes 2r, 2r + 1, high byte first).
  ParamImage ParamArea() const;
  StepImage StepArea() const;
  // Preloads an area, register 0x000C's high byte included (known content
  // for a backup).
  void LoadParamArea(const ParamImage& image);
  void LoadStepArea(const StepImage& image);

  static std::uint16_t Crc16(const std::uint8_t* data, std::size_t length);
  static void AppendCrc(std::vector<std::uint8_t>& frame);

 private:
  std::vector<std::uint8_t> Read(std::uint8_t id, const std::uint8_t* pdu, std::size_t length);
  std::vector<std::uint8_t> Write(std::uint8_t id, const std::uint8_t* pdu, std::size_t length);
  void CopyOut(std::uint32_t first, std::uint8_t* bytes, std::size_t size) const;
  void CopyIn(std::uint32_t first, const std::uint8_t* bytes, std::size_t size);
  static std::vector<std::uint8_t> Exception(std::uint8_t id, std::uint8_t function, std::uint8_t code);

  mutable std::mutex mutex_;
  std::vector<std::uint16_t> registers_;
};
