/*
 * Serves the program's texts in English or Japanese from the embedded string sources, which are
 * parsed once on first use. Each source is split into lines of id, tab, English, tab, Japanese.
 * Malformed lines and repeated ids are recorded as problems instead of stopping the parse. The
 * current language starts from the locale environment and is held in an atomic, so it can be read
 * and switched from any thread.
 */
#include "platform/StringTable.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/StringSources.h"

namespace {

struct Entry {
  std::string english;
  std::string japanese;
};

struct Table {
  std::map<int, Entry> entries;
  std::vector<std::string> problems;
};

// Turns \n and \t into control characters and any other escaped character into itself, so a
// doubled backslash gives one; a lone trailing backslash is kept.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
  }
  return out;
}

void ParseLine(std::string_view line, Table& table) {
  // Files with CRLF line ends parse the same as LF ones.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return;
  const size_t tab1 = line.find('\t');
  const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) {
    table.problems.push_back("line without three fields: " + std::string(line));
    return;
  }
  // atoi reads a non-numeric id as 0.
  const int id = std::atoi(std::string(line.substr(0, tab1)).c_str());
  // The Japanese field runs to the line end, so a third tab stays part of its text.
  Entry entry{Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1)), Unescape(line.substr(tab2 + 1))};
  // The first line with an id wins; later lines with that id only add a problem.
  if (!table.entries.emplace(id, std::move(entry)).second)
    table.problems.push_back("duplicate id " + std::to_string(id));
}

const Table& GetTable() {
  // A function-local static, initialised once even when first calls come at the same time.
  static const Table table = [] {
    Table t;
    for (const char* const* source = kStringSources; *source; ++source) {
      std::string_view rest(*source);
      while (!rest.empty()) {
        const size_t end = rest.find('\n');
        ParseLine(rest.substr(0, end), t);
        // The last line may lack a newline; npos then ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      }
    }
    return t;
  }();
  return table;
}

std::atomic<Language>& CurrentLanguage() {
  // The locale is read on the first use of the language, not at program start.
  static std::atomic<Language> language{StringTable::LanguageFromLocale()};
  return language;
}

}  // namespace

Language StringTable::GetLanguage() { return CurrentLanguage().load(); }

void StringTable::SetLanguage(Language language) { CurrentLanguage().store(language); }

Language StringTable::LanguageFromLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that is set and non-empty decides: LC_ALL=ja_JP.UTF-8 gives Japanese even
    // when LANG is English.
    if (value && *value) return std::string_view(value).substr(0, 2) == "ja" ? Language::Japanese : Language::English;
  }
  return Language::English;
}

std::string StringTable::Load(int id) { return Load(id, GetLanguage()); }

std::string StringTable::Load(int id, Language language) {
  const auto& entries = GetTable().entries;
  const auto it = entries.find(id);
  // An unknown id gives an empty string, as an empty field does.
  if (it == entries.end()) return {};
  return language == Language::Japanese ? it->second.japanese : it->second.english;
}

bool StringTable::Has(int id, Language language) {
  const auto& entries = GetTable().entries;
  const auto it = entries.find(id);
  if (it == entries.end()) return false;
  // False for an empty field as well as an unknown id, so a missing translation can be told apart
  // from a present one.
  return !(language == Language::Japanese ? it->second.japanese : it->second.english).empty();
}

std::vector<int> StringTable::Ids() {
  std::vector<int> ids;
  for (const auto& [id, entry] : GetTable().entries) ids.push_back(id);
  return ids;
}

std::vector<std::string> StringTable::Problems() { return GetTable().problems; }
