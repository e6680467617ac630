/*
 * Fills a simulated controller with a known pattern and checks a backup file against it. The check
 * reads the file back for one SV and compares its parameter and step bytes with the controller's
 * images.
 */
#include "tools/bench/KnownContent.h"

#include <cstdint>
#include <cstring>

#include "data/CBackupFileRw.h"
#include "data/CFileBind.h"

namespace bench {
namespace {

constexpr std::uint32_t kAplRegister = 0x00EE;
constexpr std::uint32_t kSignedByteItems = 0x0160;  // 2-byte items kept as signed bytes

template <typename Image>
bool Same(const std::uint8_t* file, const Image& controller) {
  // A null pointer from the file gives false rather than a compare.
  return file && std::memcmp(file, controller.data(), Image::kSize) == 0;
}

}  // namespace

void FillKnownContent(SimController& controller) {
  for (std::uint32_t r = 0; r < ParamImage::kRegisters; ++r) {
    // The value wraps at 16 bits; register 2, for example, gets 2*37+11 = 85.
    const auto value = static_cast<std::uint16_t>(r * 37 + 11);
    // The low byte is sign-extended: 0xC8 becomes 0xFFC8, while 0x55 stays 0x0055.
    const auto signedByte = static_cast<std::uint16_t>(static_cast<std::int8_t>(value & 0xFF));
    // kAplRegister is skipped, so it keeps whatever the controller held.
    if (r != kAplRegister) controller.SetRegister(r, r >= kSignedByteItems ? signedByte : value);
  }
  for (std::uint32_t r = 0; r < StepImage::kSize / 2; ++r) {
    controller.SetRegister(SimController::kStepFirst + r, static_cast<std::uint16_t>(r * 101 + 7));
  }
}

bool FileHoldsController(const std::string& path, const SimController& controller, int sv) {
  CFileBind back;
  // Any result other than 1 from the read fails the check, and so does a file whose SV code is not
  // sv.
  if (CBackupFileRw().ReadFile(path, &back, sv, 1) != 1 || back.GetSvCode() != sv) return false;
  return Same(back.GetParamBytes(0), controller.ParamArea()) && Same(back.GetStepBytes(0), controller.StepArea());
}

}  // namespace bench
