#pragma once

#include <string>
#include <vector>

// The program's string table: every text shown to the operator is loaded by id.
// Each id exists in English and Japanese; texts are UTF-8.
enum class Language { English, Japanese };

class StringTable {
 public:
  // The language the texts are loaded in. Starts as LanguageFromLocale().
  static Language GetLanguage();
  static void SetLanguage(Language language);

  // Japanese when the user's locale (LC_ALL, LC_MESSAGES, LANG) is Japanese.
  static Language LanguageFromLocale();

  // The text of an id in the current language; empty when the id is unknown.
  static std::string Load(int id);
  static std::string Load(int id, Language language);
  static bool Has(int id, Language language);

  // Every id in the table, ascending.
  static std::vector<int> Ids();

  // Problems found while parsing the embedded files (duplicate ids, bad lines).
  static std::vector<std::string> Problems();
};
