#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/BackupLayoutRow.h"
#include "data/CBackupFile.h"
#include "data/CCode.h"

// Referred data files of the QAV family written into a program folder with
// the data-file encoder: a parameter file that lists every parameter item in
// register order (the unit name as one text line, the item of register
// 0x0094 as two halves) and a step file of 64 records of 12 columns. Every
// model column holds values of its own, so a file made from the wrong column
// shows. Item 5 of the parameter file is the stroke placeholder.
class ReferredData {
 public:
  explicit ReferredData(const std::filesystem::path& programFolder)
      : folder_(programFolder / "System" / "Data" / "VMQ9_QAV") {
    std::filesystem::create_directories(folder_);
  }

  // Writes the parameter and step file of SV code `svCode` whose header
  // lists `models` (model texts without stroke), in that order.
  void AddVersion(int svCode, const std::vector<std::string>& models) const {
    const std::string sv = std::to_string(svCode);
    Write("QAV_para(VMQ9_SV" + sv + ").vmp", Header(models) + ParamLines(svCode, models.size()));
    Write("QAV_step(VMQ9_SV" + sv + ").vms", Header(models) + StepLines(svCode, models.size()));
  }
  // The parameter file alone.
  void AddParamFileOnly(int svCode, const std::vector<std::string>& models) const {
    Write("QAV_para(VMQ9_SV" + std::to_string(svCode) + ").vmp", Header(models) + ParamLines(svCode, models.size()));
  }

  std::string ParamPath(int svCode) const { return (folder_ / ("QAV_para(VMQ9_SV" + std::to_string(svCode) + ").vmp")).string(); }
  std::string StepPath(int svCode) const { return (folder_ / ("QAV_step(VMQ9_SV" + std::to_string(svCode) + ").vms")).string(); }

  static std::string UnitName(int svCode, size_t column) {
    return "U" + std::to_string(svCode) + "C" + std::to_string(column) + "-[STROKE]";
  }

 private:
  static std::string Header(const std::vector<std::string>& models) {
    std::string line = "[\x8C\x5E\x8E\xAE]";
    for (size_t c = 0; c < models.size(); ++c) line += (c ? "," : "") + models[c];
    return line + "\r\n";
  }

  static uint32_t Value(int svCode, size_t column, int item, uint32_t size) {
    const uint32_t v = static_cast<uint32_t>(svCode * 7 + column * 1009 + item * 37 + 3);
    return size == 1 ? v & 0x7F : size == 2 ? v & 0x7FFF : v * 65537u & 0x7FFFFFFF;
  }

  static std::string Line(const char* type, const std::string& name, uint32_t size,
                          const std::function<std::string(size_t)>& field, size_t columns) {
    std::string line = std::string("[") + type + "]" + name + ":" + std::to_string(size) + "=";
    for (size_t c = 0; c < columns; ++c) line += (c ? "," : "") + field(c);
    return line + "\r\n";
  }

  static std::string ParamLines(int svCode, size_t columns) {
    std::string text;
    for (int r = 0; r < CBackupFile::kLayoutRowsInUse; ++r) {
      const BackupLayoutRow& row = CBackupFile::GetLayoutRow(r);
      const std::string name = "item" + std::to_string(r);
      if (row.type == kBackupUnitNamePart || row.type == kBackupUnitNameEnd) {
        if (row.reg != 0) text += Line("A", "unit", 16, [&](size_t c) { return UnitName(svCode, c); }, columns);
      } else if (row.reg == 0x0094 && row.byte == 0) {
        for (const char* half : {"hi", "lo"})
          text += Line("N", name + half, 2, [&](size_t c) { return std::to_string(Value(svCode, c, r, 2) + half[0]); },
                       columns);
      } else if (row.type == kBackupSignedByte) {
        // Small signed numbers: a backup keeps the low byte of these items, signed.
        text += Line("N", name, row.size, [&](size_t c) { return std::to_string(int(Value(svCode, c, r, 1)) - 64); },
                     columns);
      } else if (r == 5) {
        text += Line("N", name, row.size, [](size_t) { return std::string("[STROKE]"); }, columns);
      } else {
        text += Line("N", name, row.size, [&](size_t c) { return std::to_string(Value(svCode, c, r, row.size)); },
                     columns);
      }
    }
    return text;
  }

  static std::string StepLines(int svCode, size_t columns) {
    std::string text;
    for (int i = 0; i < 64 * 12; ++i) {
      const uint32_t size = CBackupFile::GetStepLayoutRow(i % 12).size;
      text += Line("N", "step" + std::to_string(i), size,
                   [&](size_t c) { return std::to_string(Value(svCode, c, 500 + i, size)); }, columns);
    }
    return text;
  }

  void Write(const std::string& name, const std::string& text) const {
    std::FILE* file = std::fopen((folder_ / name).c_str(), "wb");
    if (!file) return;
    CCode().EncodeWrite(file, text.c_str(), static_cast<int>(text.size()));
    std::fclose(file);
  }

  std::filesystem::path folder_;
};
