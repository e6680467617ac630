/*
 * Writes the parameter and step areas as hex text through FileReplacer and reads such text back,
 * accepting it only when every byte of both areas appears.
 */
#include "tools/sim/SimDump.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/FileReplacer.h"

namespace {

constexpr std::size_t kRowBytes = 16;

void WriteRows(std::FILE* out, const char* name, const std::uint8_t* bytes, std::size_t size) {
  std::fprintf(out, "%s\n", name);
  for (std::size_t i = 0; i < size; ++i) {
    // Each 16-byte row opens with its offset in four hex digits: the 17th byte starts row 0010,
    // and the last row may be shorter.
    if (i % kRowBytes == 0) std::fprintf(out, "%04X ", static_cast<unsigned>(i));
    std::fprintf(out, " %02X", static_cast<unsigned>(bytes[i]));
    if (i % kRowBytes == kRowBytes - 1 || i + 1 == size) std::fprintf(out, "\n");
  }
}

// One data row "OOOO  XX XX ..." into its place in the area; false when malformed.
bool ReadRow(const std::string& line, std::uint8_t* bytes, std::size_t size, std::vector<bool>& seen) {
  std::istringstream in(line);
  unsigned offset = 0;
  // The offset must be a multiple of 16 inside the area, and the row may hold at most 16 values,
  // each up to 0xFF.
  if (!(in >> std::hex >> offset) || offset % kRowBytes != 0 || offset >= size) return false;
  std::size_t at = offset;
  for (unsigned value = 0; in >> std::hex >> value; ++at) {
    if (value > 0xFF || at >= size || at >= offset + kRowBytes) return false;
    bytes[at] = static_cast<std::uint8_t>(value);
    seen[at] = true;
  }
  // eof holds only when every token parsed as hex, so trailing text rejects the row; a row without
  // values is rejected too.
  return in.eof() && at > offset;
}

}  // namespace

bool SimDump::Write(const std::string& path, const ParamImage& param, const StepImage& step, std::string* error) {
  // Replaced as a whole, so a reader never sees half a dump.
  const FileReplacer::Outcome outcome = FileReplacer::Replace(path, [&](std::FILE* out) {
    std::fprintf(out, "# vmq-sim dump: parameter area 0x0000-0x017F, step records 0x0400-0x07FF\n");
    WriteRows(out, "param", param.data(), param.bytes.size());
    WriteRows(out, "step", step.data(), step.bytes.size());
    // Reports a stream error back to Replace.
    return std::ferror(out) == 0;
  });
  if (!outcome && error) *error = "cannot write " + path + ": " + FileReplacer::Describe(outcome);
  return static_cast<bool>(outcome);
}

bool SimDump::Read(const std::string& path, ParamImage* param, StepImage* step) {
  std::ifstream in(path);
  if (!in) return false;
  ParamImage p;
  StepImage s;
  std::vector<bool> seenParam(p.bytes.size(), false);
  std::vector<bool> seenStep(s.bytes.size(), false);
  struct Section {
    std::uint8_t* bytes;
    std::size_t size;
    std::vector<bool>* seen;
  };
  const Section paramSection{p.data(), p.bytes.size(), &seenParam};
  const Section stepSection{s.data(), s.bytes.size(), &seenStep};
  // No section is active yet, so a data row ahead of "param" or "step" fails the read.
  const Section* section = nullptr;
  for (std::string line; std::getline(in, line);) {
    // Lines ending in CR LF read the same as LF lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line == "param") {
      section = &paramSection;
    } else if (line == "step") {
      section = &stepSection;
    } else if (!section || !ReadRow(line, section->bytes, section->size, *section->seen)) {
      return false;
    }
  }
  // A row may appear more than once, the last value winning, but every byte must be covered.
  for (const std::vector<bool>* all : {&seenParam, &seenStep}) {
    for (const bool b : *all) {
      if (!b) return false;
    }
  }
  // The outputs change only on success, and a null output is skipped.
  if (param) *param = p;
  if (step) *step = s;
  return true;
}
