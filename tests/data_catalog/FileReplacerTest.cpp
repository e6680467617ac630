/*
 * Tests FileReplacer::Replace, which writes new content through a filler callback into the file a
 * path finally leads to, following any chain of links. A replaced file keeps its permission bits.
 * A file whose owner lacks the write bit is refused as read-only, a folder is rejected, and a
 * failing filler or a loop of links fails. Each case also counts the folder's entries, so no
 * temporary file may be left. An Outcome tests true only for kDone and tells whether the target
 * existed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/FileReplacer.h"
#include "tests/data_catalog/TempProgramFolder.h"

namespace {

namespace fs = std::filesystem;

// fputs returns a non-negative value on success.
bool WriteNew(std::FILE* file) { return std::fputs("new", file) >= 0; }

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  // 07777 keeps the permission and special bits without the file type, and a failed stat gives 0.
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777u : 0u;
}

int EntriesIn(const std::string& folder) {
  int count = 0;
  // Counts the folder's entries so a case can check that no temporary file stayed behind.
  for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it) ++count;
  return count;
}

// One way the target can stand, what a replacement then does, and where the
// content ends up.
struct TargetCase {
  const char* what;
  std::function<void(const std::string& dir)> prepare;  // makes "t" (and what it leads to)
  FileReplacer::Filler fill;
  FileReplacer::Status status;
  bool existed;
  const char* file;      // the file that holds the content afterwards
  const char* content;   // its content afterwards
  unsigned mode;         // its permission bits afterwards (0: not checked)
  int entries;           // entries of the folder afterwards (no temporary left)
};

void Plain(const std::string& path, const char* text, unsigned mode) {
  TempProgramFolder::WriteText(path, text);
  fs::permissions(path, static_cast<fs::perms>(mode));
}

const TargetCase kCases[] = {
    {"no file yet", [](const std::string&) {}, WriteNew, FileReplacer::Status::kDone, false, "t", "new", 0, 1},
    {"writable file keeps its mode", [](const std::string& d) { Plain(d + "t", "old", 0640); }, WriteNew,
     FileReplacer::Status::kDone, true, "t", "new", 0640, 1},
    // The owner took the write bit away: also root, who could write it, leaves it.
    {"owner made it read-only", [](const std::string& d) { Plain(d + "t", "old", 0444); }, WriteNew,
     FileReplacer::Status::kReadOnly, true, "t", "old", 0444, 1},
    {"read-only for the owner, writable for others", [](const std::string& d) { Plain(d + "t", "old", 0466); },
     WriteNew, FileReplacer::Status::kReadOnly, true, "t", "old", 0466, 1},
    {"link to a file", [](const std::string& d) {
       Plain(d + "real", "old", 0600);
       fs::create_symlink("real", d + "t");
     },
     WriteNew, FileReplacer::Status::kDone, true, "real", "new", 0600, 2},
    {"link through a link", [](const std::string& d) {
       fs::create_directory(d + "sub");
       Plain(d + "sub/real", "old", 0644);
       fs::create_symlink("sub/real", d + "mid");
       // An absolute link to a relative one, so both kinds are followed.
       fs::create_symlink(d + "mid", d + "t");
     },
     WriteNew, FileReplacer::Status::kDone, true, "sub/real", "new", 0644, 3},
    {"link to no file yet", [](const std::string& d) { fs::create_symlink("later", d + "t"); }, WriteNew,
     FileReplacer::Status::kDone, false, "later", "new", 0, 2},
    {"link to a read-only file", [](const std::string& d) {
       Plain(d + "real", "old", 0444);
       fs::create_symlink("real", d + "t");
     },
     WriteNew, FileReplacer::Status::kReadOnly, true, "real", "old", 0444, 2},
    {"a folder", [](const std::string& d) { fs::create_directory(d + "t"); }, WriteNew,
     FileReplacer::Status::kNotAFile, false, nullptr, nullptr, 0, 1},
    {"the content cannot be written", [](const std::string& d) { Plain(d + "t", "old", 0644); },
     [](std::FILE*) { return false; }, FileReplacer::Status::kFailed, true, "t", "old", 0644, 1},
    {"a loop of links", [](const std::string& d) {
       // Two links naming each other lead to no file: the replacement fails and both links remain.
       fs::create_symlink("u", d + "t");
       fs::create_symlink("t", d + "u");
     },
     WriteNew, FileReplacer::Status::kFailed, false, nullptr, nullptr, 0, 2},
};

TEST(FileReplacer, EachKindOfTarget) {
  for (const TargetCase& c : kCases) {
    SCOPED_TRACE(c.what);
    TempProgramFolder folder;
    const std::string& dir = folder.Path();
    c.prepare(dir);
    const FileReplacer::Outcome outcome = FileReplacer::Replace(dir + "t", c.fill);
    EXPECT_EQ(outcome.status, c.status) << FileReplacer::Describe(outcome);
    EXPECT_EQ(outcome.existed, c.existed);
    // An Outcome converts to true only for kDone.
    EXPECT_EQ(static_cast<bool>(outcome), c.status == FileReplacer::Status::kDone);
    if (c.file) {
      EXPECT_EQ(TempProgramFolder::ReadText(dir + c.file), c.content);
    }
    // A mode of 0 marks cases where the bits are not checked.
    if (c.mode) {
      EXPECT_EQ(ModeOf(dir + c.file), c.mode);
    }
    EXPECT_EQ(EntriesIn(dir), c.entries);
  }
}

TEST(FileReplacer, LinkStaysALink) {
  TempProgramFolder folder;
  Plain(folder.Path() + "real", "old", 0644);
  fs::create_symlink("real", folder.Path() + "t");
  ASSERT_TRUE(FileReplacer::Replace(folder.Path() + "t", WriteNew));
  EXPECT_TRUE(fs::is_symlink(folder.Path() + "t"));
  // The link keeps its relative target text, so the link itself was not replaced by a file.
  EXPECT_EQ(fs::read_symlink(folder.Path() + "t"), "real");
}

TEST(FileReplacer, MissingFolderFailsWithItsReason) {
  TempProgramFolder folder;
  // With the parent folder missing, the failure reports ENOENT and creates nothing.
  const FileReplacer::Outcome outcome = FileReplacer::Replace(folder.Path() + "no/such/t", WriteNew);
  EXPECT_EQ(outcome.status, FileReplacer::Status::kFailed);
  EXPECT_EQ(outcome.error, ENOENT);
  EXPECT_FALSE(outcome.existed);
  EXPECT_EQ(EntriesIn(folder.Path()), 0);
}

}  // namespace
