// The settings writer on a full disk: the temporary file's stream is made to
// write into /dev/full (fdopen is wrapped at link time, -Wl,--wrap=fdopen).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "data/CIniRw.h"
#include "platform/IniFile.h"
#include "tests/data_catalog/TempProgramFolder.h"

namespace {
bool g_diskFull = false;
}  // namespace

extern "C" std::FILE* __real_fdopen(int fd, const char* mode);
extern "C" std::FILE* __wrap_fdopen(int fd, const char* mode) {
  if (g_diskFull) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full >= 0) {
      ::dup3(full, fd, O_CLOEXEC);
      ::close(full);
    }
  }
  return __real_fdopen(fd, mode);
}

namespace {

TEST(SettingsDiskFull, AWriteThatDoesNotReachTheDiskFailsAndKeepsTheFile) {
  ASSERT_TRUE(std::filesystem::exists("/dev/full")) << "the full disk is played by /dev/full";
  TempProgramFolder folder;
  const std::string path = CIniRw::GetFilePath();
  const std::string text = "[COMMUNICATION_SETTING]\nCOM_PORT=5\nENC_CLR=1\n";
  TempProgramFolder::WriteText(path, text);

  g_diskFull = true;
  const bool encClr = CIniRw::SetEncClr(0);
  const bool port = IniFile::WriteString(path, "COMMUNICATION_SETTING", "COM_PORT", "9");
  g_diskFull = false;
  EXPECT_FALSE(encClr);
  EXPECT_FALSE(port);
  EXPECT_EQ(TempProgramFolder::ReadText(path), text);
  EXPECT_EQ(CIniRw::GetEncClr(), 1);
  int entries = 0;
  for (auto it = std::filesystem::directory_iterator(folder.Path() + "System");
       it != std::filesystem::directory_iterator(); ++it)
    ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind

  // With room on the disk the same write goes through.
  EXPECT_TRUE(CIniRw::SetEncClr(0));
  EXPECT_EQ(CIniRw::GetEncClr(), 0);
}

}  // namespace
