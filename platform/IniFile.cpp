/*
 * Every call reads the whole file into lines, and Locate finds the section header, the section's
 * last non-blank line and the key's line in one pass. Reads take the trimmed text after the key's
 * first '='. WriteString edits the line list and hands all of it to FileReplacer, so the file is
 * always rewritten as a whole.
 */
#include "platform/IniFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/FileReplacer.h"

namespace {

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // A trailing CR is stripped, so CRLF files read the same as LF files; writing puts back '\n'
    // only.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The section name of a "[name]" line.
std::optional<std::string> SectionOf(const std::string& line) {
  const std::string text = Trim(line);
  // A line needs at least "[" plus one character; text after the first ']' is ignored, so "[ Main
  // ] ;x" names "Main".
  if (text.size() < 2 || text.front() != '[') return std::nullopt;
  const size_t close = text.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trim(text.substr(1, close - 1));
}

// The key of a "key=value" line.
std::optional<std::string> KeyOf(const std::string& line) {
  const size_t equal = line.find('=');
  if (equal == std::string::npos) return std::nullopt;
  return Trim(line.substr(0, equal));
}

struct Location {
  int sectionLine = -1;  // the "[section]" line
  int lastLine = -1;     // the last non-blank line of the section
  int keyLine = -1;      // the key's line
};

Location Locate(const std::vector<std::string>& lines, const std::string& section, const std::string& key) {
  Location where;
  bool inSection = false;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (const auto name = SectionOf(lines[i])) {
      // Reaching the next header while inside the matching section ends the scan, so keys after
      // that header are not looked at.
      if (where.sectionLine >= 0 && inSection) return where;  // first matching section only
      inSection = EqualNoCase(*name, section);
      if (inSection) where.sectionLine = where.lastLine = i;
      continue;
    }
    if (!inSection) continue;
    // Only non-blank lines move lastLine, so an added key lands before the blank lines that
    // separate sections.
    if (!Trim(lines[i]).empty()) where.lastLine = i;
    const auto name = KeyOf(lines[i]);
    // The first matching key wins; later duplicates of the key are left alone.
    if (where.keyLine < 0 && name && EqualNoCase(*name, key)) where.keyLine = i;
  }
  return where;
}

}  // namespace

namespace {

// The trimmed value of the key; none when the file, the section or the key is missing.
std::optional<std::string> FindValue(const std::string& path, const std::string& section, const std::string& key) {
  const auto lines = ReadLines(path);
  if (!lines) return std::nullopt;
  const Location where = Locate(*lines, section, key);
  if (where.keyLine < 0) return std::nullopt;
  const std::string& line = (*lines)[where.keyLine];
  // Only the first '=' splits the line: "path=a=b" gives "a=b".
  return Trim(line.substr(line.find('=') + 1));
}

}  // namespace

std::string IniFile::GetString(const std::string& path, const std::string& section, const std::string& key,
                               const std::string& defaultValue) {
  return FindValue(path, section, key).value_or(defaultValue);
}

int IniFile::GetInt(const std::string& path, const std::string& section, const std::string& key,
                    int defaultValue) {
  // An empty value counts as missing, as with the platform's integer reading.
  const std::string value = FindValue(path, section, key).value_or("");
  // From here on, parsing follows the rules described in the header.
  if (value.empty()) return defaultValue;
  size_t i = 0;
  const bool negative = value[i] == '-';
  // A lone sign, as in "-", reads no digits and gives 0.
  if (value[i] == '-' || value[i] == '+') ++i;
  long long result = 0;
  for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i)
    result = std::min(result * 10 + (value[i] - '0'), 2147483647LL);  // bounded, never overflows
  return static_cast<int>(negative ? -result : result);
}

bool IniFile::WriteString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& value) {
  // A missing file starts as no lines, so the write below creates the section and the key.
  std::vector<std::string> lines = ReadLines(path).value_or(std::vector<std::string>{});
  const Location where = Locate(lines, section, key);
  const std::string entry = key + "=" + value;
  if (where.keyLine >= 0) {
    lines[where.keyLine] = entry;
  } else if (where.sectionLine >= 0) {
    // With lines "[a]", "x=1", "", "[b]", lastLine is 1 and the new entry goes in at 2, above the
    // blank line.
    lines.insert(lines.begin() + where.lastLine + 1, entry);
  } else {
    // The new section is appended after every existing line.
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  // The file is replaced as a whole, so a failed write never leaves half a
  // file behind; a read-only file is not replaced.
  return static_cast<bool>(FileReplacer::Replace(path, [&lines](std::FILE* out) {
    for (const std::string& line : lines)
      if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fputc('\n', out) == EOF)
        return false;
    return true;
  }));
}
