#include "data/CVersion.h"

#include "VersionInfo.h"

CVersion::CVersion()
    : m_fixedInfo(FileVersion{VMQ_VERSION_MAJOR, VMQ_VERSION_MINOR, VMQ_VERSION_PATCH,
                              VMQ_VERSION_TWEAK}) {}

CVersion::CVersion(std::optional<FileVersion> version) : m_fixedInfo(version) {}

std::string CVersion::GetVersionString() const {
  if (!m_fixedInfo) return {};
  // The fourth part is not shown; minor and patch stand side by side.
  return std::to_string(m_fixedInfo->major) + "." + std::to_string(m_fixedInfo->minor) +
         std::to_string(m_fixedInfo->patch);
}
