// The update of the referred data set from the Help page, in a scratch
// program folder: the recognition of names, the copies into the existing
// data folders, and the answers the operator sees.
#include <gtest/gtest.h>

#include <functional>

#include "data/CDfnSeries.h"
#include "shell/CPageHelp.h"
#include "tests/gui_backup/BackupFixture.h"

namespace {

namespace fs = std::filesystem;

const char kQavPara[] = "QAV_para(VMQ9_SV100).vmp";
const char kQavStep[] = "QAV_step(VMQ9_SV100).vms";

class DataUpdateTest : public BackupFixture {
 protected:
  void SetUp() override {
    BackupFixture::SetUp();
    source_ = folder_.Path() / "new-data";
    fs::create_directories(source_);
    fs::create_directories(DataFolder("VMQ9_QAV"));
    page_.CreatePopup(nullptr);
  }

  fs::path DataFolder(const std::string& name) const { return folder_.Path() / "System" / "Data" / name; }

  // A file in the picked folder whose content names it.
  void Offer(const std::string& name) { WriteFile(source_ / name, "new " + name); }
  bool Installed(const std::string& folder, const std::string& name) const {
    return ReadFile(DataFolder(folder) / name) == "new " + name;
  }

  // Picks the folder, answers Yes and expects `result` (1706 or 1707).
  void RunUpdate(int result) {
    prompt_.ExpectFolder(source_.string()).ExpectMessage(1705, MbResult::Yes).ExpectMessage(result);
    Click(page_, CPageHelp::kIdUpdate);
    prompt_.VerifyNoneLeft();
  }

  fs::path source_;
  CPageHelp page_;
};

TEST_F(DataUpdateTest, NamesAreRecognisedByTheRulesOfTheDataFiles) {
  struct Case {
    const char* name;
    bool recognised;
    int kind, family, controller, sv;
  };
  const Case cases[] = {
      {"QAV_para(VMQ9_SV100).vmp", true, 0, 0, 0, 100},
      {"QATW_step(VMQ9_SV305).vms", true, 1, 7, 0, 305},
      {"QAO_para(VMQ8_SV200).vmp", true, 0, 8, 1, 200},    // another controller code
      {"QAV_para(VMQ9_SV 12x).vmp", true, 0, 0, 0, 12},    // read as atoi reads it
      {"QAV_para(VMQ9_SV100).VMP", false, 0, 0, 0, 0},     // extensions compare exactly
      {"QAV_para(VMQ9_SV0).vmp", false, 0, 0, 0, 0},
      {"QAV_para(VMQ9_SV-5).vmp", false, 0, 0, 0, 0},
      {"QAV_para(VMQ9).vmp", false, 0, 0, 0, 0},           // no "_SV"
      {"QAV_para(VMQ9_SV100.vmp", false, 0, 0, 0, 0},      // no ")" after it
      {"ABC_para(VMQ9_SV100).vmp", false, 0, 0, 0, 0},     // no such family
      {"qav_para(VMQ9_SV100).vmp", false, 0, 0, 0, 0},
      {"QAV_step(VMQ9_SV100).vmp", false, 0, 0, 0, 0},     // the marker of the other kind
      {"QAV_para(VMQ9_SV100).txt", false, 0, 0, 0, 0},
      {"readme", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DataFileInfo info;
    ASSERT_EQ(CPageHelp::RecogniseFile(c.name, &info), c.recognised) << c.name;
    if (!c.recognised) continue;
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ((std::vector<int>{info.kind, info.family, info.controller, info.svNumber}),
              (std::vector<int>{c.kind, c.family, c.controller, c.sv}))
        << c.name;
  }
}

TEST_F(DataUpdateTest, CancelInThePickerOrNoInTheQuestionTouchesNothing) {
  Offer(kQavPara);
  prompt_.ExpectFolderCancel();
  Click(page_, CPageHelp::kIdUpdate);
  prompt_.ExpectFolder(source_.string()).ExpectMessage(1705, MbResult::No);
  Click(page_, CPageHelp::kIdUpdate);
  prompt_.VerifyNoneLeft();
  EXPECT_TRUE(fs::is_empty(DataFolder("VMQ9_QAV")));
  const auto shown = prompt_.ShownPrompts();
  EXPECT_EQ(shown[0].folderTitle, "Select the folder which contains the data file for this application.");
  EXPECT_EQ(shown[2].message.buttons, MbButtons::YesNo);
  EXPECT_EQ(shown[2].message.defaultButton, MbResult::No);
  EXPECT_EQ(shown[2].message.icon, MbIcon::Question);
}

TEST_F(DataUpdateTest, DataFilesReplaceThoseOfTheSameNameAndNothingIsDeleted) {
  WriteFile(DataFolder("VMQ9_QAV") / kQavPara, "old");
  WriteFile(DataFolder("VMQ9_QAV") / "QAV_para(VMQ9_SV050).vmp", "older version");
  Offer(kQavPara);
  Offer(kQavStep);
  RunUpdate(1706);
  EXPECT_TRUE(Installed("VMQ9_QAV", kQavPara));
  EXPECT_TRUE(Installed("VMQ9_QAV", kQavStep));
  EXPECT_EQ(ReadFile(DataFolder("VMQ9_QAV") / "QAV_para(VMQ9_SV050).vmp"), "older version");
  EXPECT_EQ(Names(DataFolder("VMQ9_QAV")).size(), 3u);
  EXPECT_TRUE(fs::exists(source_ / kQavPara));  // copied, not moved
  EXPECT_EQ(prompt_.ShownPrompts().back().message.icon, MbIcon::Information);
}

// Entries that are not data files are skipped wherever the search lists
// them; the data files around them are still installed.
TEST_F(DataUpdateTest, ForeignEntriesAreSkippedAndTheScanGoesOn) {
  for (const char* foreign : {"000 readme.txt", "QAV_para(VMQ9_SV100).VMP", "QAV_para(VMQ9_SV0).vmp",
                              "QAV_para(VMQ9).vmp", "ABC_para(VMQ9_SV100).vmp", "zzz.vms"})
    Offer(foreign);
  fs::create_directory(source_ / "QAV_para(VMQ9_SV300).vmp");  // a folder: not searched, not copied
  Offer(kQavPara);
  Offer(kQavStep);
  std::vector<DataFileInfo> table;
  EXPECT_EQ(CPageHelp::ScanDataFolder(source_.string() + "/", &table), 2);
  RunUpdate(1706);
  EXPECT_EQ(Names(DataFolder("VMQ9_QAV")), (std::vector<std::string>{kQavPara, kQavStep}));
}

TEST_F(DataUpdateTest, EmptyFolderCompletes) {
  RunUpdate(1706);
  EXPECT_TRUE(fs::is_empty(DataFolder("VMQ9_QAV")));
}

TEST_F(DataUpdateTest, EveryDataFileFoundIsCopiedBeyondFifty) {
  for (int sv = 100; sv < 130; ++sv) {
    Offer("QAV_para(VMQ9_SV" + std::to_string(sv) + ").vmp");
    Offer("QAV_step(VMQ9_SV" + std::to_string(sv) + ").vms");
  }
  RunUpdate(1706);
  EXPECT_EQ(Names(DataFolder("VMQ9_QAV")), Names(source_));
  EXPECT_EQ(Names(source_).size(), 60u);
  EXPECT_TRUE(Installed("VMQ9_QAV", "QAV_step(VMQ9_SV129).vms"));
}

// A file that cannot be installed: the failure message after every copy was
// tried; the others are installed, no folder is made, no partial file is left.
TEST_F(DataUpdateTest, FilesThatCannotBeInstalledFailTheUpdateAndTheOthersAreCopied) {
  struct Case {
    const char* what;
    std::string name;                  // the file offered besides the two good ones
    std::function<void()> prepare;     // the obstacle
    std::function<void()> unchanged;   // checks the obstacle afterwards
  };
  const std::string qakPara = "QAK_para(VMQ9_SV100).vmp";
  const std::string badSource = "QAV_para(VMQ9_SV200).vmp";
  const Case cases[] = {
      {"another controller code", "QAV_para(VMQ8_SV100).vmp", [] {},
       [&] { EXPECT_FALSE(fs::exists(DataFolder("_QAV"))); }},
      {"no data folder for the family", qakPara, [] {},
       [&] { EXPECT_FALSE(fs::exists(DataFolder("VMQ9_QAK"))); }},
      {"the data folder's name is a file", qakPara, [&] { WriteFile(DataFolder("VMQ9_QAK"), "a file"); },
       [&] { EXPECT_EQ(ReadFile(DataFolder("VMQ9_QAK")), "a file"); }},
      {"a folder where the file goes", "QAV_para(VMQ9_SV300).vmp",
       [&] { fs::create_directory(DataFolder("VMQ9_QAV") / "QAV_para(VMQ9_SV300).vmp"); },
       [&] { EXPECT_TRUE(fs::is_empty(DataFolder("VMQ9_QAV") / "QAV_para(VMQ9_SV300).vmp")); }},
      {"a source that cannot be read", badSource,
       [&] {
         WriteFile(DataFolder("VMQ9_QAV") / badSource, "good old file");
         fs::remove(source_ / badSource);
         fs::create_symlink(source_ / "gone", source_ / badSource);  // leads nowhere
       },
       [&] { EXPECT_EQ(ReadFile(DataFolder("VMQ9_QAV") / badSource), "good old file"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(source_);
    fs::remove_all(folder_.Path() / "System" / "Data");
    fs::create_directories(source_);
    fs::create_directories(DataFolder("VMQ9_QAV"));
    Offer(kQavPara);
    Offer(kQavStep);
    Offer(c.name);
    c.prepare();
    RunUpdate(1707);
    const auto failure = prompt_.ShownPrompts().back().message;
    EXPECT_EQ(failure.text, "Updating is finished abnormally.\nUpdate the referred data file again.");
    EXPECT_EQ(failure.icon, MbIcon::Warning);
    EXPECT_TRUE(Installed("VMQ9_QAV", kQavPara));
    EXPECT_TRUE(Installed("VMQ9_QAV", kQavStep));
    c.unchanged();
    for (const auto& entry : fs::recursive_directory_iterator(folder_.Path() / "System" / "Data"))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
