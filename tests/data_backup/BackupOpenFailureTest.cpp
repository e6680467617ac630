// The backup writer when the temporary file, once made, cannot be opened as
// a stream: fdopen is wrapped at link time (-Wl,--wrap=fdopen) to fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/CBackupFileRw.h"
#include "data/CFileBind.h"
#include "platform/StringTable.h"
#include "tests/data_backup/BackupTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

namespace {
// Set only around the one SaveFile call, so every other fdopen in the test process runs normally.
bool g_failFdopen = false;
}  // namespace

extern "C" std::FILE* __real_fdopen(int fd, const char* mode);
// With --wrap=fdopen, calls to fdopen resolve here and __real_fdopen reaches the library's own;
// the forced failure sets errno and returns null as a real failure does.
extern "C" std::FILE* __wrap_fdopen(int fd, const char* mode) {
  if (g_failFdopen) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_fdopen(fd, mode);
}

namespace {

TEST(BackupOpenFailure, StreamThatCannotBeOpenedFailsCleanly) {
  StringTable::SetLanguage(Language::English);
  CFileBind data;
  BuildSections(&data, MakeValues(3), 100);
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "earlier file" : "new file");
    TempDir dir;
    const std::string path = dir.File("b.bkp");
    // With an earlier file the failed save must keep it and report 1790; without one it reports
    // 1792 and no file appears.
    if (earlier) std::ofstream(path, std::ios::binary) << "earlier";
    ScriptedPrompt prompt;
    prompt.ExpectMessage(earlier ? 1790 : 1792);
    g_failFdopen = true;
    const bool saved = CBackupFileRw().SaveFile(path, data);
    g_failFdopen = false;
    EXPECT_FALSE(saved);
    EXPECT_EQ(std::filesystem::exists(path), earlier);
    if (earlier) {
      EXPECT_EQ(ReadAll(path), "earlier");
    }
    int entries = 0;
    for (auto it = std::filesystem::directory_iterator(dir.Path()); it != std::filesystem::directory_iterator(); ++it)
      ++entries;
    // A temporary file left behind would raise the count above the earlier file alone.
    EXPECT_EQ(entries, earlier ? 1 : 0);  // the temporary file is gone
  }
}

}  // namespace
