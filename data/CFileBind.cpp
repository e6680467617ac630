#include "data/CFileBind.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "data/CBackupFile.h"
#include "data/CVersion.h"

namespace {

constexpr int kTableHeader = 1;
constexpr int kTableParams = 3;
constexpr int kTableStep = 4;
constexpr char kFiller[] = "--------------";  // fourteen hyphens
constexpr char kUnitNameFormat[] = "%s";
constexpr int kBackupFormatVersion = 3;
constexpr int kSteps = 64;

// The line forms the writer gives and the whole-file check expects: the
// filler after a 4-byte parameter, and a step line's start (the step number
// on its first column, then the register offset) and its filler.
std::string ParamFillerLine() { return std::string(",,") + kFiller; }
std::string StepLineStart(int step, int column, int offset) {
  return (column == 0 ? std::to_string(step) : std::string()) + "," + std::to_string(offset) + ",";
}
std::string StepFillerLine(int offset) { return "," + std::to_string(offset) + "," + kFiller; }

// Numbers in the file always use '.', whatever the user's locale says.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// The number at the start of `text` (0 when there is none), as atof reads it.
double ParseNumber(const std::string& text) { return strtod_l(text.c_str(), nullptr, CLocale()); }

// Truncation toward zero; values outside the signed 32-bit range (and NaN)
// give -2,147,483,648.
int32_t TruncateToInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The low `size` bytes of `value`, most significant first.
void PutBigEndian(uint8_t* out, int size, uint32_t value) {
  for (int i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

void ReplaceFirst(std::string* text, const std::string& from, const std::string& to) {
  const size_t at = text->find(from);
  if (at != std::string::npos) text->replace(at, from.size(), to);
}

// A template row with its value format replaced by the value's text.
std::string FillTemplate(const char* row, const std::string& value) {
  std::string text = row;
  const size_t at = text.find('%');
  if (at == std::string::npos) return text;
  const size_t length = text.compare(at, 2, kUnitNameFormat) == 0 ? 2 : 4;  // "%s" or "%.0f"
  return text.replace(at, length, value);
}

std::string FixedTwoDecimals(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                    std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

std::string LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  const size_t length = std::strftime(buffer, sizeof(buffer), "%Y/%m/%d %H:%M:%S", &local);
  return std::string(buffer, length);
}

// A filler line as written: ",", the register offset (none in the parameter
// section), "," and the fourteen hyphens, nothing before or after. A value
// that only begins with hyphens (a unit name) is no filler.
bool IsFillerLine(const char* line) {
  if (*line++ != ',') return false;
  while (*line >= '0' && *line <= '9') ++line;
  return *line == ',' && std::strcmp(line + 1, kFiller) == 0;
}

// Empty lines, a lone "\n" and filler lines carry no value.
bool CarriesNoValue(const char* line) {
  return line[0] == '\0' || std::strcmp(line, "\n") == 0 || IsFillerLine(line);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The register number written as hex digits from `text` up to `end`, as far
// as the digits go; -1 when it begins with no hex digit.
int ParseRegister(const char* text, const char* end) {
  int value = -1;
  for (const char* p = text; p < end && HexDigit(*p) >= 0; ++p) {
    value = (value < 0 ? 0 : value) * 16 + HexDigit(*p);
    if (value > 0xFFFFFF) return -1;  // no register of the area is that long
  }
  return value;
}

// ---- whole-file check ----

// The rows of a decoded file, one after the other.
struct RowCursor {
  const CFileBind::Line* rows;
  int count;
  int at = 0;

  // The next row; null past the rows read.
  const char* Next() { return at < count ? rows[at++] : nullptr; }
  bool NextIs(std::string_view text) {
    const char* line = Next();
    return line && text == line;
  }
};

// An integer as the writer renders it ("%d": an optional minus, no leading
// zero, nothing around it) within [low, high].
bool IsRenderedNumber(std::string_view text, int64_t low, int64_t high) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && value >= low && value <= high &&
         std::to_string(value) == text;
}

// What the writer gives for an item: a signed byte as -128 to 127, a 4-byte
// number as a signed 32-bit one, a smaller number as its unsigned bytes.
bool IsValueOf(const BackupLayoutRow& item, std::string_view text) {
  if (item.type == kBackupSignedByte) return IsRenderedNumber(text, INT8_MIN, INT8_MAX);
  if (item.size == 4) return IsRenderedNumber(text, INT32_MIN, INT32_MAX);
  return IsRenderedNumber(text, 0, (int64_t{1} << (8 * item.size)) - 1);
}

// The text that stands in `line` where template `row` has its value format;
// false when the rest of the line is not the template's.
bool TemplateValue(std::string_view line, std::string_view row, std::string_view* value) {
  const size_t at = row.find('%');
  if (at == std::string_view::npos) return false;
  const size_t length = row.compare(at, 2, kUnitNameFormat) == 0 ? 2 : 4;  // "%s" or "%.0f"
  const std::string_view before = row.substr(0, at);
  const std::string_view after = row.substr(std::min(at + length, row.size()));
  if (line.size() < before.size() + after.size() || !line.starts_with(before) || !line.ends_with(after)) {
    return false;
  }
  *value = line.substr(before.size(), line.size() - before.size() - after.size());
  return true;
}

// "BackupDataV" with the format's three digits, the SV number as "%.2f",
// then the program version and the date.
bool IsHeaderLine(std::string_view line) {
  constexpr std::string_view kMark = "BackupDataV";
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!line.starts_with(kMark) || line.size() < kMark.size() + 4) return false;
  const std::string_view format = line.substr(kMark.size(), 3);
  std::string_view rest = line.substr(kMark.size() + 3);
  if (!digits(format) || rest[0] != ',') return false;
  rest.remove_prefix(1);
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos || rest.find(',', comma + 1) == std::string_view::npos) return false;
  const std::string_view sv = rest.substr(0, comma);
  const size_t point = sv.find('.');
  return point != std::string_view::npos && digits(sv.substr(0, point)) && sv.size() - point == 3 &&
         digits(sv.substr(point + 1));
}

// The header rows, then every rendered parameter line in layout order; the
// unit-name line stands as row 2 and again at its place, the same both times.
bool IsParameterSection(RowCursor* cursor) {
  const CBackupFile tables;
  const char* header = cursor->Next();
  if (!header || !IsHeaderLine(header) || !cursor->NextIs(tables.GetRow(kTableHeader, 1))) return false;
  const char* unitName = cursor->Next();
  std::string_view name;
  if (!unitName || !TemplateValue(unitName, tables.GetRow(kTableHeader, 2), &name) ||
      name.size() > static_cast<size_t>(CFileBind::kUnitNameBytes)) {
    return false;
  }
  int templateRow = 0;
  for (int r = 0; r < CBackupFile::kLayoutRowsInUse && templateRow < CBackupFile::kParamRowCount; ++r) {
    const BackupLayoutRow& item = CBackupFile::GetLayoutRow(r);
    if (item.type == kBackupUnitNamePart) continue;
    const char* row = tables.GetRow(kTableParams, templateRow++);
    const char* line = cursor->Next();
    std::string_view value;
    if (item.type == kBackupUnitNameEnd) {
      if (!line || std::strcmp(line, unitName) != 0) return false;
    } else if (!line || !TemplateValue(line, row, &value) || !IsValueOf(item, value)) {
      return false;
    } else if (item.type == kBackupNumber && item.size == 4 && !cursor->NextIs(ParamFillerLine())) {
      return false;
    }
  }
  return true;
}

// The 64 records: each column's value line, a filler line after a 4-byte one.
bool IsStepSection(RowCursor* cursor) {
  for (int step = 0; step < kSteps; ++step) {
    int offset = 0;
    for (int column = 0; column < CBackupFile::kStepColumns; ++column) {
      const BackupLayoutRow& item = CBackupFile::GetStepLayoutRow(column);
      const std::string start = StepLineStart(step, column, offset++);
      const char* line = cursor->Next();
      if (!line || !std::string_view(line).starts_with(start) || !IsValueOf(item, line + start.size())) {
        return false;
      }
      if (item.size == 4 && !cursor->NextIs(StepFillerLine(offset++))) return false;
    }
  }
  return true;
}

}  // namespace

CFileBind::CFileBind() {
  std::memset(m_paramLines, 0, sizeof(m_paramLines));
  std::memset(m_stepLines, 0, sizeof(m_stepLines));
  std::memset(m_slots, 0, sizeof(m_slots));
  std::memset(m_paramImage, 0, sizeof(m_paramImage));
  std::memset(m_stepImage, 0, sizeof(m_stepImage));
}

void CFileBind::Clear() {
  m_line = 0;
  m_templateRow = 0;
  m_layoutRow = 0;
  m_stepValuePos = 0;
  m_unitNameCollect.clear();
  m_unitName.clear();
  m_paramFill = 0;
  m_stepFill = 0;
  m_lastRegister = -1;
  for (Line& line : m_paramLines) line[0] = '\0';
  for (Line& line : m_stepLines) line[0] = '\0';
}

void CFileBind::AppendValues(int isStep, const uint32_t* values, int count) {
  if (!values) return;
  // Values beyond the table are not stored.
  for (int i = 0; i < count; ++i) {
    if (isStep && m_stepFill < static_cast<int>(m_stepValues.size())) {
      m_stepValues[m_stepFill++] = values[i];
    } else if (!isStep && m_paramFill < static_cast<int>(m_paramValues.size())) {
      m_paramValues[m_paramFill++] = values[i];
    }
  }
}

void CFileBind::SetValues(const uint32_t* values, int n, int isStep, int valueCount) {
  // Values 0 to n are taken, as far as the source table reaches.
  const int last = std::min(n, valueCount - 1);
  if (isStep) {
    for (int k = 0; values && k <= last && k < static_cast<int>(m_stepValues.size()); ++k) {
      m_stepValues[k] = values[k];
    }
    return;
  }
  // The 4-byte item of register 0x0094 comes as two values: high and low half.
  const int split = FindParamRow(0x0094, 0);
  int j = 0;
  for (int row = 0; values && j <= last && row < static_cast<int>(m_paramValues.size()); ++row) {
    if (row == split) {
      const uint32_t low = j + 1 <= last ? values[j + 1] : 0;
      m_paramValues[row] = values[j] * 65536u + (low & 0xFFFFu);
      j += 2;
    } else {
      m_paramValues[row] = values[j];
      ++j;
    }
  }
  m_paramValues[FindParamRow(0x000C, 1)] = 1;  // "Para protect" is always set
}

void CFileBind::PutLine(Line* lines, int maxLines, const std::string& text) {
  if (m_line < 0 || m_line >= maxLines) return;
  const size_t length = std::min(text.size(), static_cast<size_t>(kLineSize - 1));
  std::memcpy(lines[m_line], text.data(), length);
  lines[m_line][length] = '\0';
  ++m_line;
}

void CFileBind::BuildParameterSection(int svNumber) {
  const CBackupFile tables;
  m_line = 0;
  for (int i = 0; i < tables.GetRowCount(kTableHeader); ++i) {
    PutLine(m_paramLines, kParamLines, tables.GetRow(kTableHeader, i));
  }
  while (m_templateRow < CBackupFile::kParamRowCount &&
         m_layoutRow < CBackupFile::kLayoutRowsInUse && m_line < kParamLines - 1) {
    RenderLayoutRow(m_layoutRow, m_paramValues[m_layoutRow]);
    ++m_layoutRow;
    if (m_line < kParamLines) m_paramLines[m_line][0] = '\0';
  }
  const int end = m_line;
  FillHeader(svNumber);
  m_line = 2;
  PutLine(m_paramLines, kParamLines, FillTemplate(tables.GetRow(kTableHeader, 2), m_unitName));
  m_line = end;
}

void CFileBind::RenderLayoutRow(int row, uint32_t value) {
  const CBackupFile tables;
  const BackupLayoutRow& layout = CBackupFile::GetLayoutRow(row);
  const char* templateRow = tables.GetRow(kTableParams, m_templateRow);
  switch (layout.type) {
    case kBackupNumber:
      PutLine(m_paramLines, kParamLines,
              FillTemplate(templateRow, std::to_string(static_cast<int32_t>(value))));
      ++m_templateRow;
      if (layout.size == 4) PutLine(m_paramLines, kParamLines, ParamFillerLine());
      break;
    case kBackupSignedByte:
      PutLine(m_paramLines, kParamLines,
              FillTemplate(templateRow, std::to_string(static_cast<int8_t>(value & 0xFF))));
      ++m_templateRow;
      break;
    case kBackupUnitNamePart:
    case kBackupUnitNameEnd: {
      // The value's bytes from its first non-zero one (one zero byte for 0).
      int first = 3;
      while (first > 0 && ((value >> (8 * first)) & 0xFF) == 0) --first;
      for (int b = first; b >= 0; --b) m_unitNameCollect.push_back(static_cast<char>(value >> (8 * b)));
      if (layout.type == kBackupUnitNamePart) break;
      m_unitName = m_unitNameCollect.c_str();  // the text ends at its first zero byte
      m_unitNameCollect.clear();
      PutLine(m_paramLines, kParamLines, FillTemplate(templateRow, m_unitName));
      ++m_templateRow;
      break;
    }
    default:
      break;
  }
}

void CFileBind::FillHeader(int svNumber) {
  const CBackupFile tables;
  std::string header = tables.GetRow(kTableHeader, 0);
  char version[8];
  std::snprintf(version, sizeof(version), "%03d", kBackupFormatVersion);
  ReplaceFirst(&header, "[BKVER]", version);
  ReplaceFirst(&header, "[SVNO]", FixedTwoDecimals(static_cast<float>(svNumber) / 100.0f));
  ReplaceFirst(&header, "[APLNO]", CVersion().GetVersionString());
  ReplaceFirst(&header, "[BKDATE]", LocalDateTime());
  m_line = 0;
  PutLine(m_paramLines, kParamLines, header);  // cut at 49 characters
}

void CFileBind::BuildStepSection() {
  const CBackupFile tables;
  m_line = 0;
  m_stepNumber = 0;
  for (int i = 0; i < tables.GetRowCount(kTableStep); ++i) {
    PutLine(m_stepLines, kStepLines, tables.GetRow(kTableStep, i));
  }
  for (int step = 0; step < kSteps; ++step, ++m_stepNumber) {
    int offset = 0;
    for (int column = 0; column < CBackupFile::kStepColumns; ++column) {
      const uint32_t value = m_stepValuePos < static_cast<int>(m_stepValues.size())
                                 ? m_stepValues[m_stepValuePos] : 0;
      ++m_stepValuePos;
      PutLine(m_stepLines, kStepLines,
              StepLineStart(m_stepNumber, column, offset++) + std::to_string(static_cast<int32_t>(value)));
      if (CBackupFile::GetStepLayoutRow(column).size == 4) PutLine(m_stepLines, kStepLines, StepFillerLine(offset++));
    }
  }
  if (m_line < kStepLines) m_stepLines[m_line][0] = '\0';
}

const char* CFileBind::GetLine(int part, int index) const {
  const int count = part == 0 ? kParamLines : kStepLines;
  if (index < 0 || index >= count) return "";
  return part == 0 ? m_paramLines[index] : m_stepLines[index];
}

int CFileBind::ParseHeaderLine(const char* line) {
  // A new file: no register remembered, step lines start at column 0.
  m_lastRegister = -1;
  m_stepColumn = 0;
  m_svText = GetCsvField(line ? line : "", 2);
  const double adjust = static_cast<double>(0.005f);
  m_svNumber = TruncateToInt32((ParseNumber(m_svText) + adjust) * 100.0);
  return kHeaderLines;
}

int CFileBind::ParseParameterLine(const char* line, int /*runningBytes*/) {
  if (!line || CarriesNoValue(line)) return 0;
  const char* comma = std::strchr(line, ',');
  int reg = m_lastRegister;
  int byte = 1;
  if (comma && comma - line >= 2) {
    reg = ParseRegister(line + 1, comma);
    m_lastRegister = reg;
    byte = 0;
  }
  const int row = FindParamRow(reg, byte);
  if (row < 0) return 0;
  const BackupLayoutRow& layout = CBackupFile::GetLayoutRow(row);
  if (layout.type == kBackupUnitNamePart || layout.type == kBackupUnitNameEnd) {
    StoreUnitName(row, line);
    return kUnitNameBytes;
  }
  StoreNumber(row, line);
  return static_cast<int>(layout.size);
}

void CFileBind::StoreNumber(int row, const char* line) {
  const int32_t value = TruncateToInt32(ParseNumber(GetCsvField(line, 0)));
  const int size = std::min(static_cast<int>(CBackupFile::GetLayoutRow(row).size), kUnitNameBytes);
  PutBigEndian(m_slots[row], size, static_cast<uint32_t>(value));
}

void CFileBind::StoreUnitName(int row, const char* line) {
  // The name is everything after the label's comma, so that a name holding a
  // comma reads back whole.
  const char* first = std::strchr(line, ',');
  const char* second = first ? std::strchr(first + 1, ',') : nullptr;
  const std::string text = second ? std::string(second + 1) : GetCsvField(line, 0);
  const size_t length = std::min(text.size(), static_cast<size_t>(kUnitNameBytes));
  std::memset(m_slots[row], 0, kUnitNameBytes);
  std::memcpy(m_slots[row], text.data(), length);
  m_parsedUnitName = text.substr(0, length);
}

void CFileBind::GatherParamBytes(int rowCount) {
  const int end = std::min(rowCount, static_cast<int>(CBackupFile::kLayoutRows));
  int pos = 0;
  for (int r = 0; r < end; ++r) {
    const BackupLayoutRow& layout = CBackupFile::GetLayoutRow(r);
    int size = static_cast<int>(layout.size);
    const int from = r;
    if (layout.type == kBackupUnitNamePart) {
      // The whole unit name, up to and including its end row, from this row's slot.
      while (r + 1 < CBackupFile::kLayoutRows &&
             CBackupFile::GetLayoutRow(r).type != kBackupUnitNameEnd) {
        ++r;
        size += static_cast<int>(CBackupFile::GetLayoutRow(r).size);
      }
    }
    size = std::min(size, kUnitNameBytes);
    if (pos + size > kParamImageSize) break;
    std::memcpy(m_paramImage + pos, m_slots[from], static_cast<size_t>(size));
    pos += size;
  }
}

int CFileBind::ParseStepLine(const char* line, int offset) {
  if (!line || CarriesNoValue(line)) return 0;
  const int32_t value = TruncateToInt32(ParseNumber(GetCsvField(line, 0)));
  const int size = static_cast<int>(CBackupFile::GetStepLayoutRow(m_stepColumn).size);
  m_stepColumn = (m_stepColumn + 1) % CBackupFile::kStepColumns;
  if (offset < 0 || offset + size > kStepImageSize) return 0;
  PutBigEndian(m_stepImage + offset, size, static_cast<uint32_t>(value));
  return size;
}

bool CFileBind::IsWholeFile(const Line* rows, int count) {
  if (!rows) return false;
  const CBackupFile tables;
  RowCursor cursor{rows, count};
  // The end of the parameter section and the step section's CR LF row read
  // as two empty lines before "StepData"; the rest of the last block as one
  // empty line after the last record.
  return IsParameterSection(&cursor) && cursor.NextIs("") && cursor.NextIs("") &&
         cursor.NextIs(tables.GetRow(kTableStep, 1)) && IsStepSection(&cursor) && cursor.NextIs("") &&
         cursor.at == count;
}

// Fields are separated by ','. k = 0: the text after the last comma (the
// whole line when there is none). k >= 1: the k-th field, counted from 1;
// the text after the last comma when the line has fewer than k commas. A
// comma at the very end of the line ends the search: the field before it is
// given whatever k is.
std::string CFileBind::GetCsvField(const char* line, int k) {
  const char* field = line ? line : "";
  for (int i = 1;; ++i) {
    const char* comma = std::strchr(field, ',');
    if (!comma) return field;
    if (i == k || comma[1] == '\0') return std::string(field, comma);
    field = comma + 1;
  }
}

int CFileBind::FindParamRow(int reg, int byte) {
  const uint32_t wanted = byte ? 1 : 0;
  for (int r = 0; r < CBackupFile::kLayoutRows; ++r) {
    const BackupLayoutRow& row = CBackupFile::GetLayoutRow(r);
    if (row.size != 0 && row.reg == reg && row.byte == wanted) return r;
  }
  return -1;
}

const uint8_t* CFileBind::GetParamBytes(int offset) const {
  return offset >= 0 && offset < kParamImageSize ? m_paramImage + offset : nullptr;
}

const uint8_t* CFileBind::GetStepBytes(int offset) const {
  return offset >= 0 && offset < kStepImageSize ? m_stepImage + offset : nullptr;
}
