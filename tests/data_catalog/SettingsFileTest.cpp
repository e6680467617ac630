/*
 * Tests CIniRw, which reads and writes System/CommunicationSetting.ini under a TempProgramFolder,
 * and the IniFile functions beneath it. The cases cover a missing file, missing keys,
 * case-insensitive sections and keys, the parsing of numbers, and folders or files that cannot be
 * written. In each case the setters must either store the value or leave the file as it was. The
 * fixture's Write creates the System folder before writing raw text, so each test can start from
 * an exact file content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "data/CIniRw.h"
#include "platform/IniFile.h"
#include "tests/data_catalog/TempProgramFolder.h"

namespace {

class SettingsFile : public ::testing::Test {
 protected:
  // This must equal CIniRw::GetFilePath(), as the first test checks, so that Write and ReadText
  // reach the same file CIniRw uses.
  std::string Path() const { return folder.Path() + "System/CommunicationSetting.ini"; }
  void Write(const std::string& text) {
    std::filesystem::create_directories(folder.Path() + "System");
    TempProgramFolder::WriteText(Path(), text);
  }
  TempProgramFolder folder;
};

// With no file, each getter returns its default, and the file is created with every key in this
// order, including COM_NUM=20, for which this API has no getter.
TEST_F(SettingsFile, NoFileGetsEveryDefault) {
  EXPECT_EQ(CIniRw::GetFilePath(), Path());
  ASSERT_FALSE(std::filesystem::exists(Path()));
  EXPECT_EQ(CIniRw::GetComPort(), 3);
  EXPECT_EQ(CIniRw::GetComSelect(), 0);
  EXPECT_EQ(CIniRw::GetComBitrate(), 38400);
  EXPECT_EQ(CIniRw::GetConnectionId(), 1);
  EXPECT_EQ(CIniRw::GetEncClr(), 1);
  EXPECT_EQ(TempProgramFolder::ReadText(Path()),
            "[COMMUNICATION_SETTING]\nCOM_NUM=20\nCOM_PORT=3\nCOM_SELECT=0\nCOM_BITRATE=38400\n"
            "COM_CONNECTION_ID=1\nENC_CLR=1\n");
  // Every key index from 0 to kKeyCount-1 is present in the newly written file.
  for (int key = 0; key < CIniRw::kKeyCount; ++key) EXPECT_EQ(CIniRw::IsKeyPresent(key), 1) << key;
}

TEST_F(SettingsFile, MissingKeysReadZeroAndAreNotCompleted) {
  // When the file exists, missing keys read as 0 and are not added by reading; the file stays byte
  // for byte as written.
  Write("[COMMUNICATION_SETTING]\nCOM_PORT=5\n");
  EXPECT_EQ(CIniRw::GetComPort(), 5);
  EXPECT_EQ(CIniRw::GetComSelect(), 0);
  EXPECT_EQ(CIniRw::GetComBitrate(), 0);
  EXPECT_EQ(CIniRw::GetConnectionId(), 0);
  EXPECT_EQ(CIniRw::GetEncClr(), 0);
  EXPECT_EQ(CIniRw::IsKeyPresent(CIniRw::kComPort), 1);
  EXPECT_EQ(CIniRw::IsKeyPresent(CIniRw::kEncClr), 0);
  EXPECT_EQ(TempProgramFolder::ReadText(Path()), "[COMMUNICATION_SETTING]\nCOM_PORT=5\n");
  // What a successful check then writes.
  CIniRw::SetComSelect(0);
  CIniRw::SetComPort(7);
  if (!CIniRw::IsKeyPresent(CIniRw::kEncClr)) CIniRw::SetEncClr(1);
  EXPECT_EQ(CIniRw::GetComPort(), 7);
  EXPECT_EQ(CIniRw::GetEncClr(), 1);
  // Keys that are set but missing are appended at the end of the section, in the order they were
  // set.
  EXPECT_EQ(TempProgramFolder::ReadText(Path()), "[COMMUNICATION_SETTING]\nCOM_PORT=7\nCOM_SELECT=0\nENC_CLR=1\n");
}

TEST_F(SettingsFile, AStoredZeroIsPresent) {
  Write("[COMMUNICATION_SETTING]\nCOM_PORT=4\nENC_CLR=0\n");
  EXPECT_EQ(CIniRw::IsKeyPresent(CIniRw::kEncClr), 1);
  EXPECT_EQ(CIniRw::GetEncClr(), 0);
  // Indexes outside the key range, here -1 and 6, report 0 rather than failing.
  EXPECT_EQ(CIniRw::IsKeyPresent(-1), 0);
  EXPECT_EQ(CIniRw::IsKeyPresent(6), 0);
}

TEST_F(SettingsFile, WritesKeepTheRestOfTheFile) {
  // Sections and keys match regardless of case, so the lower-case section is the one read, not
  // [OTHER]. A rewritten key takes the canonical form COM_PORT=6, and a new key goes after the
  // section's last key, before its blank line.
  Write("; operator notes\n[OTHER]\nCOM_PORT=9\n\n[communication_setting]\ncom_port = 2\nCOM_BITRATE=9600\n\n[LAST]\nX=1\n");
  EXPECT_EQ(CIniRw::GetComPort(), 2);
  EXPECT_EQ(CIniRw::GetComBitrate(), 9600);
  CIniRw::SetComPort(6);
  CIniRw::SetConnectionId(12);
  EXPECT_EQ(TempProgramFolder::ReadText(Path()),
            "; operator notes\n[OTHER]\nCOM_PORT=9\n\n[communication_setting]\nCOM_PORT=6\nCOM_BITRATE=9600\n"
            "COM_CONNECTION_ID=12\n\n[LAST]\nX=1\n");
}

TEST_F(SettingsFile, ValuesReadAsTheirLeadingNumber) {
  // Values parse as their leading integer: "12abc" gives 12, "abc" gives 0, and too large a number
  // is clamped to 2147483647.
  Write("[COMMUNICATION_SETTING]\nCOM_PORT=12abc\nCOM_SELECT=abc\nCOM_BITRATE=-5\nCOM_CONNECTION_ID=99999999999\n"
        "ENC_CLR=\n");
  EXPECT_EQ(CIniRw::GetComPort(), 12);
  EXPECT_EQ(CIniRw::GetComSelect(), 0);
  EXPECT_EQ(CIniRw::GetComBitrate(), -5);
  EXPECT_EQ(CIniRw::GetConnectionId(), 2147483647);
  EXPECT_EQ(CIniRw::GetEncClr(), 0);
  EXPECT_EQ(CIniRw::IsKeyPresent(CIniRw::kEncClr), 0);  // an empty value reads as missing
  EXPECT_EQ(CIniRw::IsKeyPresent(CIniRw::kComSelect), 1);
}

TEST_F(SettingsFile, SystemFolderIsCreatedAgainWhenDeleted) {
  EXPECT_EQ(CIniRw::GetComPort(), 3);
  // The getter runs again after the System folder is deleted, and the check below requires the
  // file to be written anew.
  std::filesystem::remove_all(folder.Path() + "System");
  EXPECT_EQ(CIniRw::GetComPort(), 3);
  EXPECT_TRUE(std::filesystem::exists(Path()));
}

TEST_F(SettingsFile, UnwritableFolderGivesDefaultsAndNoFile) {
  // Per the checks, COM_PORT still reads its default of 3 while COM_BITRATE reads 0, and the
  // setter changes nothing.
  if (::geteuid() == 0) {
    // root writes anywhere: take a program folder whose System is a plain file instead
    TempProgramFolder::WriteText(folder.Path() + "System", "not a folder");
  } else {
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  EXPECT_EQ(CIniRw::GetComPort(), 3);
  EXPECT_EQ(CIniRw::GetComBitrate(), 0);
  CIniRw::SetComPort(8);
  EXPECT_EQ(CIniRw::GetComPort(), 3);
  // Write permission is restored so that the TempProgramFolder destructor can remove the folder.
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
}

// A settings file that may not be written keeps its content and its mode;
// the write fails (also for root, by the owner's write bit).
TEST_F(SettingsFile, ReadOnlyFileIsNotReplaced) {
  const std::string text = "[COMMUNICATION_SETTING]\nCOM_PORT=5\n";
  // 0466 leaves group and others writable but the owner not, and the write still fails. Each round
  // restores owner write and removes the file, so the next mode starts fresh.
  for (const unsigned mode : {0444u, 0400u, 0466u}) {
    SCOPED_TRACE(mode);
    Write(text);
    std::filesystem::permissions(Path(), static_cast<std::filesystem::perms>(mode));
    CIniRw::SetComPort(8);
    CIniRw::SetEncClr(0);
    EXPECT_EQ(CIniRw::GetComPort(), 5);
    EXPECT_EQ(TempProgramFolder::ReadText(Path()), text);
    EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(Path()).permissions()), mode);
    EXPECT_FALSE(IniFile::WriteString(Path(), "COMMUNICATION_SETTING", "COM_PORT", "9"));
    std::filesystem::permissions(Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::remove(Path());
  }
  // Counts the entries left in System; it must be empty, since the file is removed each round and
  // no temporary file may remain.
  int entries = 0;
  for (auto it = std::filesystem::directory_iterator(folder.Path() + "System");
       it != std::filesystem::directory_iterator(); ++it)
    ++entries;
  EXPECT_EQ(entries, 0);  // no temporary file left behind
}

// The setters say whether the file now holds the value: true for a file
// that could be written, false (the file as it was) for a read-only file and
// a folder that cannot take the file.
TEST_F(SettingsFile, SettersReportWhetherTheValueWasStored) {
  namespace fs = std::filesystem;
  const std::string text = "[COMMUNICATION_SETTING]\nENC_CLR=1\n";
  const bool root = ::geteuid() == 0;
  // Each case's prepare builds the situation, and the setters must both return stored. When they
  // succeed, COM_PORT=7 follows ENC_CLR=0.
  const struct {
    const char* what;
    std::function<void()> prepare;
    bool stored;
    std::string after;  // the file afterwards ("" when there is none)
  } cases[] = {
      {"writable file", [&] { Write(text); }, true, "[COMMUNICATION_SETTING]\nENC_CLR=0\n"},
      {"no file yet", [&] { fs::create_directories(folder.Path() + "System"); }, true,
       "[COMMUNICATION_SETTING]\nENC_CLR=0\n"},
      {"read-only file", [&] {
         Write(text);
         fs::permissions(Path(), fs::perms::owner_read | fs::perms::group_read);
       }, false, text},
      {"the file's place is a folder", [&] { fs::create_directories(Path()); }, false, ""},
      // root writes into any folder: a System that is a plain file stands in for it
      {"folder that cannot take the file", [&] {
         // The content of "after" depends on this branch: as root, System becomes a plain file and
         // no settings file exists.
         if (root) {
           TempProgramFolder::WriteText(folder.Path() + "System", "not a folder");
         } else {
           Write(text);
           fs::permissions(folder.Path() + "System", fs::perms::owner_read | fs::perms::owner_exec);
         }
       }, false, root ? "" : text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    EXPECT_EQ(CIniRw::SetEncClr(0), c.stored);
    EXPECT_EQ(CIniRw::SetComPort(7), c.stored);
    if (c.stored) {
      EXPECT_EQ(TempProgramFolder::ReadText(Path()), c.after + "COM_PORT=7\n");
    } else if (!c.after.empty()) {
      EXPECT_EQ(TempProgramFolder::ReadText(Path()), c.after);
    }
    // Cleanup uses an error_code so that missing paths and failures do not throw between cases.
    std::error_code ignored;
    fs::permissions(folder.Path() + "System", fs::perms::owner_all, ignored);
    if (fs::is_regular_file(Path(), ignored)) fs::permissions(Path(), fs::perms::owner_all, ignored);
    fs::remove_all(folder.Path() + "System", ignored);
  }
}

TEST(IniFile, MissingFileOrKeyGivesTheDefault) {
  TempProgramFolder folder;
  const std::string path = folder.Path() + "x.ini";
  // A missing file, key or section yields the default. Lookups ignore case ("s"/"k" find "S"/"K"),
  // and WriteString fails rather than creating a missing folder.
  EXPECT_EQ(IniFile::GetInt(path, "S", "K", 42), 42);
  EXPECT_TRUE(IniFile::WriteString(path, "S", "K", "7"));
  EXPECT_EQ(IniFile::GetInt(path, "s", "k", 42), 7);
  EXPECT_EQ(IniFile::GetInt(path, "S", "Other", 42), 42);
  EXPECT_EQ(IniFile::GetInt(path, "T", "K", 42), 42);
  EXPECT_EQ(IniFile::GetString(path, "S", "K", ""), "7");
  EXPECT_FALSE(IniFile::WriteString(folder.Path() + "missing/x.ini", "S", "K", "1"));
}

}  // namespace
