/*
 * Reads and writes each setting key through IniFile, taking key names and defaults from one table
 * indexed by CIniRw::Key.
 */
#include "data/CIniRw.h"

#include <filesystem>

#include "data/CFileCmn.h"
#include "platform/IniFile.h"

namespace {

constexpr const char* kSection = "COMMUNICATION_SETTING";

struct IniKeyDefault {
  int defaultValue;
  const char* key;
};

// Row order must follow enum Key, since Read, Write and IsKeyPresent index this table by that
// value; kKeyCount sizes it to six rows.
constexpr IniKeyDefault kKeys[CIniRw::kKeyCount] = {
    {20, "COM_NUM"},      {3, "COM_PORT"},          {0, "COM_SELECT"},
    {38400, "COM_BITRATE"}, {1, "COM_CONNECTION_ID"}, {1, "ENC_CLR"},
};

// A missing key reads as 0, not as its table default; only GetComPort and WriteDefaults use the
// defaults.
int Read(CIniRw::Key key) { return IniFile::GetInt(CIniRw::GetFilePath(), kSection, kKeys[key].key, 0); }

bool Write(CIniRw::Key key, int value) {
  return IniFile::WriteString(CIniRw::GetFilePath(), kSection, kKeys[key].key, std::to_string(value));
}

}  // namespace

std::string CIniRw::GetFilePath() { return CFileCmn::GetSettingsFilePath(); }

int CIniRw::GetComPort() {
  const std::string path = GetFilePath();
  std::error_code error;
  // With the error_code overload a failed check also gives false, so an unreadable path is treated
  // as missing and gets the defaults written.
  if (!std::filesystem::exists(path, error)) {
    WriteDefaults(path);
    return kKeys[kComPort].defaultValue;
  }
  return Read(kComPort);
}

int CIniRw::GetComSelect() { return Read(kComSelect); }
int CIniRw::GetComBitrate() { return Read(kComBitrate); }
int CIniRw::GetConnectionId() { return Read(kConnectionId); }
int CIniRw::GetEncClr() { return Read(kEncClr); }

int CIniRw::IsKeyPresent(int index) {
  if (index < 0 || index >= kKeyCount) return 0;
  const std::string path = GetFilePath();
  // A value read from the file ignores the default, so the two reads agree only when the key is
  // present; a missing key gives 0 against 1.
  return IniFile::GetInt(path, kSection, kKeys[index].key, 0) == IniFile::GetInt(path, kSection, kKeys[index].key, 1)
             ? 1
             : 0;
}

bool CIniRw::SetComPort(int port) { return Write(kComPort, port); }
bool CIniRw::SetComSelect(int mode) { return Write(kComSelect, mode); }
bool CIniRw::SetComBitrate(int baud) { return Write(kComBitrate, baud); }
bool CIniRw::SetConnectionId(int id) { return Write(kConnectionId, id); }
bool CIniRw::SetEncClr(int flag) { return Write(kEncClr, flag); }

void CIniRw::WriteDefaults(const std::string& path) {
  for (const IniKeyDefault& entry : kKeys)
    IniFile::WriteString(path, kSection, entry.key, std::to_string(entry.defaultValue));
}
