#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/CBackupFileRw.h"
#include "data/CCode.h"
#include "data/CFileBind.h"
#include "platform/StringTable.h"
#include "tests/data_backup/BackupTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// The decoded lines of a backup file.
std::vector<std::string> DecodedLines(const std::string& path) {
  std::vector<CCode::BkpRow> rows(CBackupFileRw::kReadRows);
  std::memset(rows.data(), 0, rows.size() * sizeof(CCode::BkpRow));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  const int count = CCode().DecodeReadBkpLines(file, rows.data(), CBackupFileRw::kReadRows);
  std::fclose(file);
  return std::vector<std::string>(rows.begin(), rows.begin() + count);
}

class BackupFileRwTest : public ::testing::Test {
 protected:
  void SetUp() override { StringTable::SetLanguage(Language::English); }
  TempDir m_dir;
};

}  // namespace

TEST_F(BackupFileRwTest, RoundTripOfEveryItemAndStepValue) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    const BackupValues values = MakeValues(seed);
    CFileBind written;
    BuildSections(&written, values, 250);
    const std::string path = m_dir.File("round.bkp");
    ASSERT_TRUE(CBackupFileRw().SaveFile(path, written));

    CFileBind read;
    ASSERT_EQ(CBackupFileRw().ReadFile(path, &read, 250, 0), 1);
    const ParamImage params = ExpectedParamImage(values);
    const StepImage steps = ExpectedStepImage(values);
    EXPECT_EQ(std::memcmp(read.GetParamBytes(0), params.data(), ParamImage::kSize), 0);
    EXPECT_EQ(std::memcmp(read.GetStepBytes(0), steps.data(), StepImage::kSize), 0);
    EXPECT_EQ(read.GetSvText(), "2.50");
    EXPECT_EQ(read.GetSvCode(), 250);
    EXPECT_EQ(read.GetParsedUnitName(), kTestUnitName);
    EXPECT_EQ(read.GetParamBytes(25)[0], params.bytes[25]);

    // The file holds the written lines; the step lines follow the "StepData" row.
    auto lines = DecodedLines(path);
    const auto paramLines = SectionLines(written, 0);
    const auto stepLines = SectionLines(written, 1);
    // 497 parameter lines, two empty lines, "StepData", 1,024 step lines and
    // the empty rest of the last block.
    ASSERT_EQ(lines.size(), 497u + 2u + 1025u + 1u);
    EXPECT_EQ(lines.back(), "");
    lines.pop_back();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 497), paramLines);
    EXPECT_EQ(lines[497], "");
    EXPECT_EQ(lines[498], "");
    EXPECT_EQ(lines[499], "StepData");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 500, lines.end()),
              std::vector<std::string>(stepLines.begin() + 2, stepLines.end()));
  }
}

TEST_F(BackupFileRwTest, PartTextsAndFileLength) {
  CFileBind data;
  BuildSections(&data, MakeValues(4), 100);
  const std::string part0 = CBackupFileRw::PartText(data, 0);
  const std::string part1 = CBackupFileRw::PartText(data, 1);
  EXPECT_EQ(part0.substr(part0.size() - 2), "\r\n");
  EXPECT_EQ(part1.substr(0, 14), "\r\n\r\nStepData\r\n");
  const std::string path = m_dir.File("len.bkp");
  ASSERT_TRUE(CBackupFileRw().SaveFile(path, data));
  EXPECT_EQ(ReadAll(path).size(), (part0.size() + 15) / 16 * 16 + (part1.size() + 15) / 16 * 16);
  // An empty data set has empty parts: the file takes no block.
  CFileBind empty;
  EXPECT_EQ(CBackupFileRw::PartText(empty, 0), "");
  ASSERT_TRUE(CBackupFileRw().SaveFile(path, empty));
  EXPECT_EQ(ReadAll(path).size(), 0u);
}

TEST(BackupPartText, KeepsWithinTheTextBound) {
  // Parts never exceed 52,500 bytes; whole lines only.
  CFileBind data;
  std::vector<uint32_t> values(800, 0xFFFFFFFF);
  data.AppendValues(1, values.data(), 800);
  data.BuildStepSection();
  const std::string text = CBackupFileRw::PartText(data, 1);
  EXPECT_LE(text.size(), static_cast<size_t>(CBackupFileRw::kPartTextSize));
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(BackupCompatibility, Bands) {
  struct Case {
    int fileCode;
    int controllerCode;
    int incompatible;
  };
  const Case cases[] = {
      {250, 200, 0}, {250, 299, 0}, {250, 250, 0}, {250, 150, 1}, {250, 300, 1},
      {300, 299, 1}, {300, 300, 0}, {300, 999, 0}, {999, 300, 0}, {199, 200, 1},
      {0, 0, 0},     {100, 199, 0}, {199, 0, 0},   {200, 199, 1}, {100, 0xFFFF, 1},
      {300, 0xFFFF, 1}, {100, -5, 1},
  };
  for (const Case& c : cases) {
    CFileBind data;
    const std::string header = "BackupDataV003," + std::to_string(c.fileCode / 100) + "." +
                               std::to_string(c.fileCode % 100 / 10) +
                               std::to_string(c.fileCode % 10) + ",3.00,x";
    data.ParseHeaderLine(header.c_str());
    ASSERT_EQ(data.GetSvCode(), c.fileCode);
    EXPECT_EQ(CBackupFileRw().IsIncompatible(data, c.controllerCode), c.incompatible)
        << "file " << c.fileCode << " controller " << c.controllerCode;
  }
}

TEST_F(BackupFileRwTest, IncompatibleFileIsRefusedUnlessForced) {
  CFileBind written;
  const BackupValues values = MakeValues(5);
  BuildSections(&written, values, 250);
  const std::string path = m_dir.File("sv250.bkp");
  ASSERT_TRUE(CBackupFileRw().SaveFile(path, written));
  for (int controller : {150, 300, 0xFFFF}) {
    ScriptedPrompt prompt;
    prompt.ExpectMessage(1712);
    CFileBind read;
    EXPECT_EQ(CBackupFileRw().ReadFile(path, &read, controller, 0), 0);
    EXPECT_EQ(read.GetSvCode(), 250);
    EXPECT_EQ(read.GetParamBytes(12)[1], 0);  // nothing beyond the header was read
    const auto shown = prompt.ShownPrompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message.icon, MbIcon::Warning);
  }
  ScriptedPrompt none;
  CFileBind read;
  EXPECT_EQ(CBackupFileRw().ReadFile(path, &read, 0xFFFF, 1), 1);
  EXPECT_EQ(std::memcmp(read.GetStepBytes(0), ExpectedStepImage(values).data(), 2048), 0);
}

TEST_F(BackupFileRwTest, UnreadableFileIsRefusedWithAMessage) {
  ScriptedPrompt prompt;
  prompt.ExpectMessage(1791);
  CFileBind read;
  const std::string path = m_dir.File("missing.bkp");
  EXPECT_EQ(CBackupFileRw().ReadFile(path, &read, 100, 1), 0);
  const auto shown = prompt.ShownPrompts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].message.text.find(path), std::string::npos);
}

TEST_F(BackupFileRwTest, FailedWriteLeavesTheEarlierFile) {
  const std::string path = m_dir.File("keep.bkp");
  WriteAll(path, "earlier");
  CFileBind data;
  BuildSections(&data, MakeValues(6), 100);
  {
    // The folder cannot take the temporary file.
    ScriptedPrompt prompt;
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0500), 0);
    std::FILE* probe = std::fopen(m_dir.File("probe").c_str(), "wb");
    if (probe) {
      // Running with privileges that ignore the folder's mode: nothing to provoke.
      std::fclose(probe);
    } else {
      prompt.ExpectMessage(1790);
      EXPECT_FALSE(CBackupFileRw().SaveFile(path, data));
    }
    ::chmod(m_dir.Path().c_str(), 0700);
    EXPECT_EQ(ReadAll(path), "earlier");
  }
  {
    // A folder that does not exist: no earlier file to speak of.
    ScriptedPrompt prompt;
    prompt.ExpectMessage(1792);
    EXPECT_FALSE(CBackupFileRw().SaveFile(m_dir.File("no/such/folder.bkp"), data));
  }
  {
    // The target cannot be replaced (a folder with contents stands there).
    const std::string folder = m_dir.File("taken.bkp");
    std::filesystem::create_directories(folder + "/inside");
    ScriptedPrompt prompt;
    prompt.ExpectMessage(1792);
    EXPECT_FALSE(CBackupFileRw().SaveFile(folder, data));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));
    std::filesystem::remove_all(folder);
  }
  // Nothing is left beside the target.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
    entries += entry.path().filename() != "probe";
  }
  EXPECT_EQ(entries, 1);
  ASSERT_TRUE(CBackupFileRw().SaveFile(path, data));
  EXPECT_EQ(DecodedLines(path).size(), 1525u);
}

// A target its owner made read-only is left as it is (message 1790); a
// symbolic link is followed and the file it leads to replaced.
TEST_F(BackupFileRwTest, ReadOnlyTargetsStayAndLinksAreFollowed) {
  struct Case {
    const char* what;
    unsigned mode;      // of the earlier file "real"
    bool viaLink;       // the save names a link "t" to it, else "real" itself
    bool saved;
    int message;        // 0: none
  };
  const Case cases[] = {
      {"read-only file", 0444, false, false, 1790},
      {"read-only for its owner only", 0464, false, false, 1790},
      {"link to a read-only file", 0444, true, false, 1790},
      {"link to a writable file", 0640, true, true, 0},
  };
  CFileBind data;
  BuildSections(&data, MakeValues(8), 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string real = dir.File("real");
    WriteAll(real, "earlier");
    ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
    if (c.viaLink) std::filesystem::create_symlink("real", dir.File("t"));
    ScriptedPrompt prompt;
    if (c.message) prompt.ExpectMessage(c.message);
    EXPECT_EQ(CBackupFileRw().SaveFile(c.viaLink ? dir.File("t") : real, data), c.saved);
    EXPECT_EQ(ReadAll(real) == "earlier", !c.saved);
    struct stat info {};
    ASSERT_EQ(::lstat(real.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777u, c.mode);
    if (c.viaLink) {
      EXPECT_TRUE(std::filesystem::is_symlink(dir.File("t")));
    }
    if (c.saved) {
      EXPECT_EQ(DecodedLines(real).size(), 1525u);
    }
  }
}

// A folder opens for reading too; it is refused like a file that cannot be opened.
TEST_F(BackupFileRwTest, FolderIsRefusedWhenRead) {
  ScriptedPrompt prompt;
  prompt.ExpectMessage(1791);
  CFileBind read;
  EXPECT_EQ(CBackupFileRw().ReadFile(m_dir.Path(), &read, 100, 1), 0);
}

TEST_F(BackupFileRwTest, OpenFileChoice) {
  const std::string existing = m_dir.File("a.bkp");
  WriteAll(existing, "");
  ScriptedPrompt prompt;
  prompt.ExpectFileOpenCancel().ExpectFileOpen(existing).ExpectFileOpen(m_dir.File("gone.bkp"));
  EXPECT_EQ(CBackupFileRw().SelectOpenFile(), "");
  EXPECT_EQ(CBackupFileRw().SelectOpenFile(), existing);
  EXPECT_EQ(CBackupFileRw().SelectOpenFile(), "");
  const auto shown = prompt.ShownPrompts();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].file.fileName, "BackupFile.bkp");
  EXPECT_EQ(shown[0].file.defaultExtension, "bkp");
  EXPECT_EQ(shown[0].file.filter, "Backup File(*.bkp)");
}

// The open and save dialogs start in the folder of the last backup file
// chosen in either of them; a cancelled dialog changes nothing, and a folder
// that has gone since leaves the start to the working folder.
TEST_F(BackupFileRwTest, FileDialogsStartInTheFolderOfTheLastChosenFile) {
  std::filesystem::create_directory(m_dir.File("a"));
  std::filesystem::create_directory(m_dir.File("b"));
  WriteAll(m_dir.File("a/x.bkp"), "");
  struct Step {
    bool save;
    const char* answer;  // under the temporary folder; nullptr: cancelled
    const char* start;   // the folder the dialog was asked to start in
    MbResult replace = MbResult::Ok;  // No or Yes: the file exists, question 605
  };
  const Step steps[] = {
      {true, "a/new.bkp", nullptr},  // the start of the first choice depends on the tests before
      {false, "a/x.bkp", "a"},
      {false, "b/gone.bkp", "a"},   // chosen, though no file is there
      {true, nullptr, "b"},
      {true, "a/x.bkp", "b", MbResult::No},
      {false, nullptr, "a"},
      {true, "b/y.bkp", "a"},
      {false, "a/x.bkp", "b"},
  };
  ScriptedPrompt prompt;
  for (const Step& step : steps) {
    const std::string answer = step.answer ? m_dir.File(step.answer) : std::string();
    if (step.save) {
      if (step.answer) prompt.ExpectFileSave(answer);
      else prompt.ExpectFileSaveCancel();
      if (step.replace != MbResult::Ok) prompt.ExpectMessage(605, step.replace);
      CBackupFileRw().SelectSaveFile("XYZ-100.bkp");
    } else {
      if (step.answer) prompt.ExpectFileOpen(answer);
      else prompt.ExpectFileOpenCancel();
      CBackupFileRw().SelectOpenFile();
    }
  }
  prompt.VerifyNoneLeft();
  std::vector<std::string> starts;
  std::vector<std::string> expected;
  for (const auto& shown : prompt.ShownPrompts()) {
    if (shown.kind == ScriptedPrompt::Kind::Message) continue;
    starts.push_back(shown.file.folder);
    EXPECT_EQ(shown.file.fileName, shown.kind == ScriptedPrompt::Kind::FileSave ? "XYZ-100.bkp" : "BackupFile.bkp");
  }
  for (const Step& step : steps) expected.push_back(step.start ? m_dir.File(step.start) : starts.front());
  EXPECT_EQ(starts, expected);

  // The folder has gone: the dialog starts in the working folder.
  std::filesystem::remove_all(m_dir.File("a"));
  prompt.ExpectFileOpenCancel();
  CBackupFileRw().SelectOpenFile();
  EXPECT_EQ(prompt.ShownPrompts().back().file.folder, "");
}

TEST_F(BackupFileRwTest, SaveFileChoice) {
  const std::string existing = m_dir.File("old.bkp");
  const std::string fresh = m_dir.File("new.bkp");
  WriteAll(existing, "");
  ScriptedPrompt prompt;
  prompt.ExpectFileSaveCancel()
      .ExpectFileSave(fresh)
      .ExpectFileSave(existing)
      .ExpectMessage(605, MbResult::No)
      .ExpectFileSave(existing)
      .ExpectMessage(605, MbResult::Yes);
  CBackupFileRw rw;
  EXPECT_EQ(rw.SelectSaveFile("BackupFile.bkp"), "");
  EXPECT_EQ(rw.SelectSaveFile("BackupFile.bkp"), fresh);
  EXPECT_EQ(rw.SelectSaveFile("XYZ-100.bkp"), "");
  EXPECT_EQ(rw.SelectSaveFile("XYZ-100.bkp"), existing);
  const auto shown = prompt.ShownPrompts();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0].file.fileName, "BackupFile.bkp");
  EXPECT_EQ(shown[2].file.fileName, "XYZ-100.bkp");
  EXPECT_EQ(shown[2].file.filter, "Backup File(*.bkp)");
  const MessageBoxSpec& question = shown[3].message;
  EXPECT_EQ(question.text, "\"old.bkp\" already exists.\nDo you want to replace it?");
  EXPECT_EQ(question.icon, MbIcon::Warning);
  EXPECT_EQ(question.buttons, MbButtons::YesNo);
  EXPECT_EQ(question.defaultButton, MbResult::No);
}

// A file made once by this program and kept: the reader must keep parsing it
// exactly, and the writer must keep producing its lines.
TEST_F(BackupFileRwTest, FixedFileParsesExactly) {
  const std::string dir = std::string(VMQ_FIXTURE_DIR);
  const BackupValues values = MakeValues(2026);
  CFileBind read;
  ASSERT_EQ(CBackupFileRw().ReadFile(dir + "/backup-v3.bkp", &read, 250, 0), 1);
  const ParamImage params = ExpectedParamImage(values);
  const StepImage steps = ExpectedStepImage(values);
  EXPECT_EQ(std::memcmp(read.GetParamBytes(0), params.data(), ParamImage::kSize), 0);
  EXPECT_EQ(std::memcmp(read.GetStepBytes(0), steps.data(), StepImage::kSize), 0);
  EXPECT_EQ(read.GetSvText(), "2.50");
  EXPECT_EQ(read.GetParsedUnitName(), kTestUnitName);

  const auto fileLines = DecodedLines(dir + "/backup-v3.bkp");
  std::ifstream text(dir + "/backup-v3.txt", std::ios::binary);
  std::vector<std::string> textLines;
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    textLines.push_back(line);
  }
  EXPECT_EQ(fileLines, textLines);

  CFileBind written;
  BuildSections(&written, values, 250);
  const auto lines = SectionLines(written, 0);
  ASSERT_EQ(lines.size(), 497u);
  ASSERT_GE(fileLines.size(), 497u);
  EXPECT_EQ(fileLines[0].substr(0, 25), "BackupDataV003,2.50,3.00,");
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(fileLines[i], lines[i]) << i;
}
