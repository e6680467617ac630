/*
 * Reads one model's column out of an encoded data file and turns it into image bytes or 32-bit
 * values. FindModelColumn decodes only the header line to find the model's column. ReadFile or
 * Read zero the destination and decode all lines into a table shared by every object, then
 * ReadLines hands each data line on. Each line goes through GetLineType, GetLineSize,
 * GetColumnField and ExpandStroke, and a converter chosen by its type fills the destination at a
 * running offset. SetModel must come first when fields hold "[STROKE]", since its stroke is the
 * number put in.
 */
#include "data/CBparamRw.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "data/CBrunchAnal.h"
#include "data/CCode.h"
#include "data/MbText.h"
#include "data/TextNumber.h"
#include "data/ValueConverters.h"

namespace {

// The model list's tag in the header line: "[型式]" in CP932.
constexpr std::string_view kModelTag = "[\x8C\x5E\x8E\xAE]";
constexpr std::string_view kStroke = "[STROKE]";
constexpr std::string_view kDashStroke = "-[STROKE]";
// A field wider than this is beyond every image; its digits stop here.
constexpr int kMaxFieldSize = 1 << 20;

// The line table of the last file read: one row per line.
CCode::LineRow* LineTable() {
  // One static table serves every object and every read, so each read overwrites the lines of the
  // one before; row 0 holds the header and rows 1 on the data lines.
  static CCode::LineRow table[CBparamRw::kMaxLines];
  return table;
}

// Closes a file at the end of its scope.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Text from the character after the first `open` (from the start without
// one) to the first `close`; empty without `close` or when it comes first.
std::string_view Between(std::string_view line, char open, char close) {
  const std::size_t o = MbText::Find(line, open);
  const std::size_t start = o == std::string_view::npos ? 0 : o + 1;
  const std::size_t end = MbText::Find(line, close);
  if (end == std::string_view::npos || end < start) return {};
  return line.substr(start, end - start);
}

// The converter receives twice the line's size, e.g. size 4 gives 8; capping the size at 1 << 20
// keeps the doubled value far inside an int.
int DigitsOf(int size) { return 2 * std::min(size, kMaxFieldSize); }

}  // namespace

void CBparamRw::SetModel(const char* model, std::int32_t stroke) {
  m_model = model ? model : "";
  m_stroke = stroke;
}

int CBparamRw::FindModelColumn(const std::string& path, const std::string& model) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return -1;
  std::vector<char> row(CCode::kLineRowSize, '\0');
  CCode code;
  bool cut = false;
  // A header longer than a line holds is not searched: its last item before
  // the cut could match a model by accident, and the file cannot be read.
  if (code.DecodeReadLines(file.get(), reinterpret_cast<CCode::LineRow*>(row.data()), 1, true, &cut) < 1 || cut)
    return -1;
  // Removing the tag leaves the comma-separated model list; e.g. tag plus "A,B" with model "B"
  // gives "A" at column 0, then "B" at column 1, which is returned.
  const std::string list = MbText::ReplaceAll(row.data(), kModelTag, "");
  std::size_t p = 0;
  for (int column = 0;; ++column) {
    const std::size_t comma = MbText::Find(list, ',', p);
    const bool split = comma != std::string::npos && comma > 0;
    const std::string_view item = std::string_view(list).substr(p, split ? comma - p : std::string::npos);
    if (item == model) return column;
    if (!split) return -1;
    p = comma + 1;
  }
}

int CBparamRw::ReadFile(const std::string& path, int column, int set, int mode) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    // Even a file that cannot be opened clears the destination and the header row, so nothing of
    // an earlier read is left to see.
    ClearDestination(set, mode);
    LineTable()[0][0] = '\0';
    m_lastCount = 0;
    m_lastError = "cannot open " + path;
    return mode == 0 ? -1 : 0;
  }
  return Read(file.get(), column, set, mode);
}

int CBparamRw::Read(std::FILE* file, int column, int set, int mode) {
  ClearDestination(set, mode);
  CCode::LineRow* rows = LineTable();
  rows[0][0] = '\0';
  m_lastCount = 0;
  m_lastError.clear();
  if (column < 0 || file == nullptr) return mode == 0 ? -1 : 0;
  CCode code;
  bool cut = false;
  // The filled count is not needed: the decoder clears the row after the last one it fills, and
  // ReadLines stops at the first empty row.
  code.DecodeReadLines(file, rows, kMaxLines, false, &cut);
  if (cut) {
    // The lines after an over-long one are never read: the column would be
    // incomplete, so the read fails rather than hand back part of it.
    m_lastError = "data line longer than 32,766 characters\n";
    std::fprintf(stderr, "%s", m_lastError.c_str());
    return mode == 0 ? -1 : 0;
  }
  return ReadLines(column, set, mode);
}

int CBparamRw::ReadLines(int column, int set, int mode) {
  CCode::LineRow* rows = LineTable();
  const bool param = set == 0;
  const std::size_t capacity = mode == 0 ? (param ? m_paramImage.size() : m_stepImage.size())
                                         : (param ? m_paramValues.size() : m_stepValues.size());
  long long at = 0;  // image offset or value index
  int lines = 0;
  // Lines are handed over only under a non-empty header, from row 1 to the first empty row, so a
  // blank line in the middle ends the column.
  for (int k = 1; rows[0][0] != '\0' && k < kMaxLines && rows[k][0] != '\0'; ++k, ++lines) {
    // Once the running offset passes the destination's end, pos stays at the end and room is 0:
    // later lines are still parsed and counted but get no room.
    const std::size_t pos = static_cast<std::size_t>(std::min<long long>(at, static_cast<long long>(capacity)));
    const std::size_t room = capacity - pos;
    const int n = mode == 0 ? ParseLineToImage(column, rows[k], GetImage(set, 0) + pos, room)
                            : ParseLineToValues(column, rows[k], GetValues(set, 0) + pos, room);
    if (n < 0) {
      std::fprintf(stderr, "%s", m_lastError.c_str());
      m_lastCount = 0;
      return mode == 0 ? -1 : 0;
    }
    // In mode 0 n is the line's declared size, not the bytes written; e.g. sizes 2, 4 and 1 put
    // lines at offsets 0, 2 and 6.
    at += n;
  }
  m_lastCount = static_cast<int>(std::min<long long>(at, static_cast<long long>(capacity)));
  if (mode == 0) return static_cast<int>(std::min<long long>(at, INT_MAX));
  // Without a header the loop never ran, so 1 comes back instead of 2; three data lines give 5,
  // and 798 or more give 800.
  if (rows[0][0] == '\0') return 1;
  return std::min(lines + 2, kMaxLines);
}

void CBparamRw::ClearDestination(int set, int mode) {
  if (mode == 0)
    set == 0 ? m_paramImage.fill(0) : m_stepImage.fill(0);
  else
    set == 0 ? m_paramValues.fill(0) : m_stepValues.fill(0);
}

std::uint8_t* CBparamRw::GetImage(int set, int offset) {
  std::uint8_t* base = set == 0 ? m_paramImage.data() : m_stepImage.data();
  const int size = set == 0 ? kParamImageSize : kStepImageSize;
  return offset >= 0 && offset < size ? base + offset : nullptr;
}

std::uint32_t* CBparamRw::GetValues(int set, int index) {
  std::uint32_t* base = set == 0 ? m_paramValues.data() : m_stepValues.data();
  const int size = set == 0 ? kParamValueCount : kStepValueCount;
  return index >= 0 && index < size ? base + index : nullptr;
}

int CBparamRw::GetLineType(const char* line) {
  static constexpr std::string_view kTypes[] = {"N", "A", "C"};
  // The text between the first "[" and first "]" decides, e.g. "[A]x:4=..." is type A; any other
  // tag, or none, counts as N, so the result is always 0, 1 or 2.
  const std::string_view tag = Between(line ? line : "", '[', ']');
  for (int type = 0; type < 3; ++type)
    if (tag == kTypes[type]) return type;
  return kTypeN;
}

int CBparamRw::GetLineSize(const char* line) {
  return TextNumber::ToInt32(Between(line ? line : "", ':', '='));
}

const char* CBparamRw::GetColumnField(int column, const char* line) {
  const std::string_view text = line ? line : "";
  m_field.clear();
  // Fields start after the first "=" and are split at commas; e.g. "=a,b,c" gives "b" for column
  // 1, "c" for column 2 and an empty field for column 3.
  std::size_t start = MbText::Find(text, '=');
  if (start == std::string_view::npos) return m_field.c_str();
  ++start;
  for (int c = 0; c < column; ++c) {
    const std::size_t comma = MbText::Find(text, ',', start);
    if (comma == std::string_view::npos) return m_field.c_str();  // no such field
    start = comma + 1;
  }
  const std::size_t end = MbText::Find(text, ',', start);
  m_field = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  return m_field.c_str();
}

const char* CBparamRw::ExpandStroke(int type, const char* text) {
  std::string work = text ? text : "";
  // Removing "-[STROKE]" whole turns "M-[STROKE]" into "M" rather than "M-0"; otherwise stroke 150
  // turns "M[STROKE]" into "M150".
  if (type == kTypeA && m_stroke == 0) work = MbText::ReplaceAll(work, kDashStroke, "");
  m_expanded = MbText::ReplaceAll(work, kStroke, std::to_string(m_stroke));
  return m_expanded.c_str();
}

int CBparamRw::ConvertField(int column, const char* line, std::uint8_t* destination, std::size_t room,
                            int& size) {
  const int type = GetLineType(line);
  size = std::max(GetLineSize(line), 0);
  const char* text = ExpandStroke(type, GetColumnField(column, line));
  return kValueConverters[type](text, destination, DigitsOf(size), room, &m_lastError);
}

int CBparamRw::ParseLineToImage(int column, const char* line, std::uint8_t* destination, std::size_t room) {
  int size = 0;
  if (ConvertField(column, line, destination, room, size) < 0) return -1;
  return size;
}

int CBparamRw::ParseLineToValues(int column, const char* line, std::uint32_t* values, std::size_t room) {
  std::uint8_t scratch[kScratchSize] = {};
  int size = 0;
  if (ConvertField(column, line, scratch, sizeof scratch, size) < 0) return -1;
  if (GetLineType(line) == kTypeA) {
    // Four is returned even when room held fewer, so the caller's index still moves by four.
    for (std::size_t i = 0; i < 4 && i < room; ++i) values[i] = BytesToValue(scratch + 4 * i, 4);
    return 4;
  }
  // Only the last four of the first min(size, 52) bytes survive; e.g. size 2 with bytes 01 02
  // gives 0x0102.
  if (room > 0) values[0] = BytesToValue(scratch, std::min(size, kScratchSize));
  return 1;
}

std::uint32_t CBparamRw::BytesToValue(const std::uint8_t* bytes, int count) {
  std::uint32_t v = 0;
  for (int i = 0; i < count; ++i) v = (v << 8) | bytes[i];
  return v;
}

const char* CBparamRw::EvalBranch(const char* text) {
  // The analyzer and its text end with this call, so the choice is copied into this static string,
  // shared by every caller and replaced by the next call.
  static std::string result;
  CBrunchAnal analyzer;
  result = analyzer.Analyze(text);
  return analyzer.ChoiceCut() ? nullptr : result.c_str();
}
