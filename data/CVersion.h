#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The program's file version, four 16-bit parts.
struct FileVersion {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t patch = 0;
  uint16_t tweak = 0;
};

// The program's version as the short text shown on the Help page and written
// into backup file headers: "<major>.<minor><patch>" (3.0.0.0 gives "3.00").
class CVersion {
 public:
  // The version compiled into the program.
  CVersion();
  // A given version; std::nullopt stands for a program without version information.
  explicit CVersion(std::optional<FileVersion> version);
  virtual ~CVersion() = default;

  // The version text; empty when there is no version information.
  std::string GetVersionString() const;

 private:
  std::optional<FileVersion> m_fixedInfo;
};
