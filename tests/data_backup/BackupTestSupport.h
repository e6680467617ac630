#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/CBackupFile.h"
#include "data/CFileBind.h"
#include "link/CEepromMap.h"
#include "link/ParamImage.h"
#include "link/StepImage.h"

// A folder of its own for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vmq-backup-XXXXXX";
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~TempDir() {
    std::error_code error;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// A file's bytes, whole; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Values of a whole backup, one per parameter layout row and twelve per step.
struct BackupValues {
  std::vector<uint32_t> params;  // 461
  std::vector<uint32_t> steps;   // 768
};

// The unit name used by the generated values: 12 characters and 4 zero bytes.
inline constexpr char kTestUnitName[] = "VMQ-UNIT 042";

// Plausible values made from a seed: each fits its item's size (as a
// controller's read gives them); the unit name is kTestUnitName.
inline BackupValues MakeValues(uint32_t seed) {
  BackupValues values;
  uint32_t x = seed * 2654435761u + 12345u;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  int namePiece = 0;
  for (int r = 0; r < CBackupFile::kLayoutRowsInUse; ++r) {
    const BackupLayoutRow& row = CBackupFile::GetLayoutRow(r);
    uint32_t v = next();
    if (row.type == kBackupUnitNamePart || row.type == kBackupUnitNameEnd) {
      const char* piece = kTestUnitName + 4 * namePiece++;
      v = 0;
      for (int b = 0; b < 4; ++b) {
        const bool inText = piece + b < kTestUnitName + sizeof(kTestUnitName) - 1;
        v = (v << 8) | static_cast<uint8_t>(inText ? piece[b] : 0);
      }
    } else if (row.type == kBackupSignedByte || row.size == 1) {
      v &= 0xFF;
    } else if (row.size == 2) {
      v &= 0xFFFF;
    }
    values.params.push_back(v);
  }
  for (int i = 0; i < 768; ++i) {
    const uint32_t v = next();
    values.steps.push_back(CBackupFile::GetStepLayoutRow(i % 12).size == 2 ? v & 0xFFFF : v);
  }
  return values;
}

// The bytes a controller would hold for the values, placed by the register
// map: item at register r, byte b, from image byte 2r + b, most significant
// first. Signed-byte items of two bytes hold their low byte sign-extended.
inline ParamImage ExpectedParamImage(const BackupValues& values) {
  ParamImage image;
  const auto items = CEepromMap::ParamTable();
  uint32_t lastRegister = 0xFFFFFFFF;
  for (size_t i = 0; i < items.size(); ++i) {
    const RegisterItem& item = items[i];
    const size_t start = 2 * item.address + (item.address == lastRegister ? 1 : 0);
    lastRegister = item.address;
    uint32_t v = values.params[i];
    if (item.address >= 0x100) v = static_cast<uint32_t>(static_cast<int8_t>(v & 0xFF));
    for (uint32_t b = 0; b < item.size; ++b) {
      image.bytes[start + b] = static_cast<uint8_t>(v >> (8 * (item.size - 1 - b)));
    }
  }
  return image;
}

inline StepImage ExpectedStepImage(const BackupValues& values) {
  StepImage image;
  const auto columns = CEepromMap::StepTable();
  for (size_t step = 0; step < 64; ++step) {
    for (size_t c = 0; c < columns.size(); ++c) {
      const size_t start = step * 32 + 2 * (columns[c].address - CEepromMap::kStepBase);
      const uint32_t v = values.steps[step * 12 + c];
      for (uint32_t b = 0; b < columns[c].size; ++b) {
        image.bytes[start + b] = static_cast<uint8_t>(v >> (8 * (columns[c].size - 1 - b)));
      }
    }
  }
  return image;
}

// A data set holding the values, built as a backup builds it.
inline void BuildSections(CFileBind* data, const BackupValues& values, int svNumber) {
  data->Clear();
  data->AppendValues(0, values.params.data(), static_cast<int>(values.params.size()));
  data->BuildParameterSection(svNumber);
  data->AppendValues(1, values.steps.data(), static_cast<int>(values.steps.size()));
  data->BuildStepSection();
}

inline std::vector<std::string> SectionLines(const CFileBind& data, int part) {
  std::vector<std::string> lines;
  for (int i = 0; data.GetLine(part, i)[0] != '\0'; ++i) lines.push_back(data.GetLine(part, i));
  return lines;
}
