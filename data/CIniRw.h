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

  static void SetComPort(int port);
  static void SetComSelect(int mode);
  static void SetComBitrate(int baud);
  static void SetConnectionId(int id);
  static void SetEncClr(int flag);
  // Writes the six keys, in order, each with its default.
  static void WriteDefaults(const std::string& path);
};
