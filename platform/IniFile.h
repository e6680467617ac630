#pragma once

#include <string>

// A private-profile (INI) file: sections "[name]" holding "key=value" lines.
// Section and key names compare without regard to case. Reads take a default
// for a missing file, section or key; a write changes one key and keeps every
// other line of the file as it was.
class IniFile {
 public:
  // The value's leading decimal integer (optional sign); 0 when the value does
  // not begin with one; `defaultValue` when the file or the key is missing or
  // the value is empty.
  static int GetInt(const std::string& path, const std::string& section, const std::string& key,
                    int defaultValue);

  // The value's text, trimmed; `defaultValue` when the file or the key is missing.
  static std::string GetString(const std::string& path, const std::string& section,
                               const std::string& key, const std::string& defaultValue);

  // Sets one key, adding the section and the key when they are missing, and
  // creating the file (not its folder). False when the file cannot be written.
  static bool WriteString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& value);
};
