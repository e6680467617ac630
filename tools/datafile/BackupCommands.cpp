// Commands for backup files: make one from values, show what the reader makes
// of one, and turn one back into values.
//
// A values file holds 461 parameter values (one per item of the parameter
// area, in register order; the unit name as four 4-byte values) followed by
// 768 step values (twelve per step), as decimal or 0x-hex numbers separated
// by blanks or line breaks; '#' starts a comment that runs to the line's end.
// Negative numbers stand for their two's complement.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/CBackupFile.h"
#include "data/CBackupFileRw.h"
#include "data/CFileBind.h"
#include "platform/TextCodec.h"
#include "tools/datafile/Commands.h"
#include "tools/datafile/ToolFiles.h"

namespace {

constexpr int kParamValues = CBackupFile::kLayoutRowsInUse;  // 461
constexpr int kStepValues = 64 * CBackupFile::kStepColumns;  // 768
constexpr int kParamBytes = 768;
constexpr int kStepBytes = 2048;

bool ReadValues(const char* path, std::vector<uint32_t>* values) {
  std::string content;
  if (!ReadInputFile(path, &content)) return false;
  std::istringstream in(content);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = line.substr(0, line.find('#'));
    const char* p = line.c_str();
    while (*p) {
      char* end = nullptr;
      const long long v = std::strtoll(p, &end, 0);
      if (end == p) {
        while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
        if (!*p) break;
        std::fprintf(stderr, "%s:%d: not a number: %s\n", path, number, p);
        return false;
      }
      values->push_back(static_cast<uint32_t>(v));
      p = end;
    }
  }
  if (values->size() != kParamValues + kStepValues) {
    std::fprintf(stderr, "%s: %zu values; a backup takes %d parameter and %d step values\n", path,
                 values->size(), kParamValues, kStepValues);
    return false;
  }
  return true;
}

// Option `name` followed by a number, or `fallback`.
int IntOption(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return static_cast<int>(std::strtol(argv[i + 1], nullptr, 0));
  }
  return fallback;
}

bool HasFlag(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

// backup-write <values-file> <backup-file> [--sv <code>]
int Write(int argc, char** argv) {
  if (argc < 3) return 2;
  std::vector<uint32_t> values;
  if (!ReadValues(argv[1], &values)) return 1;
  CFileBind data;
  data.Clear();
  data.AppendValues(0, values.data(), kParamValues);
  data.BuildParameterSection(IntOption(argc, argv, "--sv", 300));
  data.AppendValues(1, values.data() + kParamValues, kStepValues);
  data.BuildStepSection();
  return CBackupFileRw().SaveFile(argv[2], data) ? 0 : 1;
}

// Reads a backup file as the write from a file does; false when refused.
bool Read(int argc, char** argv, CFileBind* data) {
  if (!CheckInputFile(argv[1])) return false;
  const int controller = IntOption(argc, argv, "--controller", CBackupFileRw::kNoSvCode);
  const int force = HasFlag(argc, argv, "--controller") ? 0 : 1;
  return CBackupFileRw().ReadFile(argv[1], data, controller, force) == 1;
}

// backup-dump <backup-file> [--controller <code>]
int Dump(int argc, char** argv) {
  if (argc < 2) return 2;
  CFileBind data;
  if (!Read(argc, argv, &data)) return 1;
  std::printf("sv-text %s\nsv-code %d\nunit-name %s\n", data.GetSvText().c_str(), data.GetSvCode(),
              Cp932ToUtf8(data.GetParsedUnitName()).c_str());
  // Parameter image: 16 registers (32 bytes) per line, labelled by the first register.
  for (int i = 0; i < kParamBytes; i += 32) {
    std::printf("param %04X ", static_cast<unsigned>(i / 2));
    for (int b = 0; b < 32; ++b) std::printf(" %02X", static_cast<unsigned>(*data.GetParamBytes(i + b)));
    std::printf("\n");
  }
  // Step image: one record (32 bytes) per line, numbered 1 to 64.
  for (int i = 0; i < kStepBytes; i += 32) {
    std::printf("step %2d   ", i / 32 + 1);
    for (int b = 0; b < 32; ++b) std::printf(" %02X", static_cast<unsigned>(*data.GetStepBytes(i + b)));
    std::printf("\n");
  }
  return 0;
}

uint32_t BigEndian(const uint8_t* bytes, uint32_t size) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < size; ++i) v = (v << 8) | bytes[i];
  return v;
}

// backup-values <backup-file> [--controller <code>]: the values file of a backup.
int Values(int argc, char** argv) {
  if (argc < 2) return 2;
  CFileBind data;
  if (!Read(argc, argv, &data)) return 1;
  const CBackupFile tables;
  int pos = 0;
  int templateRow = 0;
  std::printf("# parameter values, one per item\n");
  for (int r = 0; r < kParamValues; ++r) {
    const BackupLayoutRow& row = CBackupFile::GetLayoutRow(r);
    const bool named = row.type != kBackupUnitNamePart;
    std::printf("%u", BigEndian(data.GetParamBytes(pos), row.size));
    std::printf(named ? "  # %s\n" : "  # unit name\n", tables.GetRow(3, templateRow));
    templateRow += named ? 1 : 0;
    pos += static_cast<int>(row.size);
  }
  for (int step = 0; step < 64; ++step) {
    std::printf("# step %d\n", step + 1);
    int offset = step * 32;
    for (int c = 0; c < CBackupFile::kStepColumns; ++c) {
      const uint32_t size = CBackupFile::GetStepLayoutRow(c).size;
      std::printf("%u%s", BigEndian(data.GetStepBytes(offset), size), c == 11 ? "\n" : " ");
      offset += static_cast<int>(size);
    }
  }
  return 0;
}

constexpr DataFileCommand kCommands[] = {
    {"backup-write", "<values-file> <backup-file> [--sv <code>]",
     "writes a backup file from 461 parameter and 768 step values (SV code in hundredths, default 300)",
     Write},
    {"backup-dump", "<backup-file> [--controller <code>]",
     "reads a backup file and prints its SV number, unit name, parameter image and step image in hex; "
     "with --controller the file is checked against that controller SV code",
     Dump},
    {"backup-values", "<backup-file> [--controller <code>]",
     "reads a backup file and prints it as a values file for backup-write", Values},
};

}  // namespace

std::span<const DataFileCommand> BackupCommands() { return kCommands; }
