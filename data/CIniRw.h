#pragma once

#include <string>

// The communication settings file (System/CommunicationSetting.ini), section
// COMMUNICATION_SETTING, one integer key per call. Every call takes the file's
// path anew; nothing is cached. Every operation is static.
class CIniRw {
 public:
  // Key indexes, as IsKeyPresent takes them.
  enum Key { kComNum = 0, kComPort, kComSelect, kComBitrate, kConnectionId, kEncClr, kKeyCount };

  CIniRw() = default;
  virtual ~CIniRw() = default;

  static std::string GetFilePath();

  // COM_PORT; when the file does not exist, writes every key's default first and gives 3.
  static int GetComPort();
  static int GetComSelect();       // COM_SELECT, 0 when missing
  static int GetComBitrate();      // COM_BITRATE, 0 when missing
  static int GetConnectionId();    // COM_CONNECTION_ID, 0 when missing
  static int GetEncClr();          // ENC_CLR, 0 when missing
  // 1 when the key of that index is in the file, else 0 (also for an unknown index).
  static int IsKeyPresent(int index);

  // Each setter gives true only when the file now holds the value.
  static bool SetComPort(int port);
  static bool SetComSelect(int mode);
  static bool SetComBitrate(int baud);
  static bool SetConnectionId(int id);
  static bool SetEncClr(int flag);
  // Writes the six keys, in order, each with its default.
  static void WriteDefaults(const std::string& path);
};
