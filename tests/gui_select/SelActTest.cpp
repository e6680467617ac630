/*
 * Drives the actuator selection dialog through the shared selection fixture. Tests write parameter
 * and step referred files for chosen SV versions into the fixture's data folder. They seek models
 * by conditions or by product number, pick a version and content, and click Next. The watcher
 * records each write confirmation that opens and closes it with Back. The tests then compare the
 * images the dialog's reader built with those the fixture computes from the same seeds and
 * columns. The Function page member is the opener; the fixture's dispatcher copies each saved SV
 * number into it, and the comms test checks that path.
 */
#include <QLabel>
#include <QLineEdit>
#include <cstring>

#include "operations/CDlgComm2.h"
#include "shell/CDlgSelAct.h"
#include "tests/gui_select/SelectFixture.h"

namespace {

using S = CDlgSelAct;
using Strings = std::vector<std::string>;

// The model that a seek by conditions for QAVT(W) 16 selects first, and its
// column key in the referred files.
constexpr const char* kFirstModel = "QAVT16A-50";
// WriteFiles puts this key into the chosen header column, so the first model a conditions seek
// selects finds its data there.
constexpr const char* kFirstKey = "QAVT16A";
constexpr int kSv = 300;  // the controller; its files are those of 4.00 and up

// Adds actuator-dialog helpers to the selection fixture: clicking a radio where it reacts, a fixed
// conditions seek, and an image check against the fixture's columns and seeds.
class SelActTest : public SelectFixture {
 protected:
  // A radio button's hit area is its indicator and label only: clicked there.
  static void ClickRadio(DialogBase& dialog, int id) {
    auto* radio = dialog.ItemAs<QAbstractButton>(id);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, radio->height() / 2));
  }

  // Passes the fixture's page as opener, which a comms change updates through the fixture's
  // dispatcher.
  std::unique_ptr<CDlgSelAct> Open(int sv = kSv) { return Show<CDlgSelAct>(sv, &page_); }

  // Series QAVT(W), size 16, every other list at "Unknown", then Seek.
  static void SeekByConditions(CDlgSelAct& dialog) {
    Choose(dialog, S::kIdSeries, "QAVT(W)");
    Choose(dialog, S::kIdSize, "16");
    // Seek refills the results, hidden columns and versions lists together; the other choices
    // leave them as they are (see SeriesChangeDisablesNextAndOtherChoicesLeaveIt).
    Click(dialog, S::kIdSeekCondition);
  }

  // Both files of version `sv` with the first model's column at `column`.
  void WriteFiles(int sv, int column = 3) {
    // Both files get the same key and column; the fixture seeds them with sv and sv + 1, so they
    // still hold different values.
    WriteParamFile(sv, kFirstKey, column);
    WriteStepFile(sv, kFirstKey, column);
  }

  // The reader's images against columns of the files of version sv. Byte 25
  // of the parameter image is the confirmation's mark of register 0x000C.
  static void ExpectImages(CDlgSelAct& dialog, int sv, int column) {
    // 192 lines and 512 lines of 4 bytes give 768 and 2,048 bytes; the step image uses seed sv + 1
    // to match WriteStepFile.
    std::vector<std::uint8_t> params = ImageOf(column, kParamLines, sv);
    const std::vector<std::uint8_t> steps = ImageOf(column, kStepLines, sv + 1);
    // The expected byte is copied from the reader, so the compare leaves out only that marked
    // byte.
    params[25] = dialog.Reader().GetImage(0, 25)[0];
    EXPECT_EQ(std::memcmp(dialog.Reader().GetImage(0, 0), params.data(), params.size()), 0) << sv << " " << column;
    EXPECT_EQ(std::memcmp(dialog.Reader().GetImage(1, 0), steps.data(), steps.size()), 0) << sv << " " << column;
  }
};

// At open, the conditions mode is on and every results and versions list holds only "-". The
// controller list is disabled with one entry. The hidden track lists already mirror the visible
// ones, as TrackSize equals Size.
TEST_F(SelActTest, OpensSearchingByConditionsWithNextDisabled) {
  auto dialog = Open();
  EXPECT_EQ(dialog->GetWindowText(), "Selecting ACT");
  EXPECT_FALSE(dialog->IsItemEnabled(S::kIdNext));
  EXPECT_EQ(Entries(*dialog, S::kIdCondResults), Strings{"-"});
  EXPECT_EQ(Entries(*dialog, S::kIdProductNoResults), Strings{"-"});
  EXPECT_EQ(Entries(*dialog, S::kIdVersions), Strings{"-"});
  EXPECT_EQ(Entries(*dialog, S::kIdContent), (Strings{"Parameter & Step data", "Parameter only", "Step data only"}));
  EXPECT_EQ(dialog->GetItemText(S::kIdContent), "Parameter & Step data");
  EXPECT_EQ(dialog->GetCheck(S::kIdModeCondition), 1);
  EXPECT_EQ(dialog->GetSearchMode(), 0);
  EXPECT_EQ(dialog->GetFamilyText(0), "");
  for (int id : {S::kIdSeries, S::kIdSize, S::kIdMounting, S::kIdLead, S::kIdStroke, S::kIdCondResults,
                 S::kIdSeekCondition, S::kIdVersions, S::kIdCommSetting, S::kIdContent, S::kIdBack})
    EXPECT_TRUE(dialog->IsItemEnabled(id)) << id;
  for (int id : {S::kIdProductNo, S::kIdProductNoResults, S::kIdSeekProductNo, S::kIdController})
    EXPECT_FALSE(dialog->IsItemEnabled(id)) << id;
  EXPECT_EQ(Entries(*dialog, S::kIdController), Strings{"VMQ*1*"});
  EXPECT_EQ(Entries(*dialog, S::kIdSeries).size(), 20u);
  EXPECT_EQ(dialog->GetItemText(S::kIdSeries), "QAVM");

  // The lists that run beside visible ones and the caution group stay out of sight, filled.
  for (int id : {S::kIdColumns, S::kIdFoundSeries, S::kIdFoundSizes, S::kIdTrackSize, S::kIdTrackMounting,
                 S::kIdTrackLead, S::kIdTrackStroke, S::kIdCautionLabel, S::kIdCautionText, S::kIdPicture}) {
    ASSERT_NE(dialog->Item(id), nullptr) << id;
    EXPECT_FALSE(dialog->Item(id)->isVisible()) << id;
  }
  EXPECT_EQ(dialog->GetItemText(S::kIdCautionText), StringTable::Load(317));
  EXPECT_FALSE(dialog->ItemAs<QLabel>(S::kIdPicture)->pixmap().isNull());
  EXPECT_EQ(dialog->GetItemText(S::kIdTrackSize), dialog->GetItemText(S::kIdSize));
  EXPECT_EQ(dialog->GetItemText(S::kIdTrackLead), "Unknown");
}

// With no files at all, a seek still lists 120 models and enables Next. Next then stops with
// warning 1307 and no confirmation, and the dialog stays open.
TEST_F(SelActTest, SeekByConditionsEnablesNextEvenWithoutAVersion) {
  auto dialog = Open();
  SeekByConditions(*dialog);
  const Strings models = Entries(*dialog, S::kIdCondResults);
  ASSERT_EQ(models.size(), 120u);
  EXPECT_EQ(models[0], kFirstModel);
  EXPECT_EQ(dialog->GetItemText(S::kIdCondResults), kFirstModel);
  EXPECT_EQ(Entries(*dialog, S::kIdVersions), Strings{"-"});
  EXPECT_EQ(dialog->GetFamilyText(0), "QAV");
  EXPECT_TRUE(dialog->IsItemEnabled(S::kIdNext));

  prompt_.ExpectMessage(1307);
  Click(*dialog, S::kIdNext);
  EXPECT_TRUE(confirmations_.empty());
  ASSERT_EQ(prompt_.ShownPrompts().size(), 1u);
  EXPECT_EQ(prompt_.ShownPrompts()[0].message.icon, MbIcon::Warning);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SelActTest, SeekByProductNumberWithoutMatchLeavesNextDisabled) {
  WriteFiles(400);
  auto dialog = Open();
  ClickRadio(*dialog, S::kIdModeProductNo);
  EXPECT_EQ(dialog->GetSearchMode(), 1);
  EXPECT_FALSE(dialog->IsItemEnabled(S::kIdSeries));
  QTest::keyClicks(dialog->Item(S::kIdProductNo), "zzz*");
  EXPECT_EQ(dialog->GetItemText(S::kIdProductNo), "ZZZ*");
  Click(*dialog, S::kIdSeekProductNo);
  EXPECT_EQ(Entries(*dialog, S::kIdProductNoResults), Strings{"-"});
  EXPECT_EQ(Entries(*dialog, S::kIdVersions), Strings{"-"});
  EXPECT_FALSE(dialog->IsItemEnabled(S::kIdNext));
}

// Starting from a seek that listed 4.00, changes to size, mounting, lead and stroke keep Next
// enabled. A series change disables it, and setting size back to 16 afterwards does not enable it
// again. No choice touches the results or versions lists.
TEST_F(SelActTest, SeriesChangeDisablesNextAndOtherChoicesLeaveIt) {
  WriteFiles(400);
  auto dialog = Open();
  SeekByConditions(*dialog);
  ASSERT_EQ(Entries(*dialog, S::kIdVersions), Strings{"4.00"});
  ASSERT_TRUE(dialog->IsItemEnabled(S::kIdNext));
  const Strings models = Entries(*dialog, S::kIdCondResults);

  const struct {
    int list;
    const char* text;
    bool nextAfter;
  } changes[] = {
      {S::kIdSize, "25", true},      {S::kIdMounting, "Unknown", true}, {S::kIdLead, "Unknown", true},
      {S::kIdStroke, "Unknown", true}, {S::kIdSeries, "QAVM", false},  {S::kIdSize, "16", false},
  };
  for (const auto& c : changes) {
    Choose(*dialog, c.list, c.text);
    EXPECT_EQ(dialog->IsItemEnabled(S::kIdNext), c.nextAfter) << c.list << " " << c.text;
    EXPECT_EQ(Entries(*dialog, S::kIdCondResults), models) << c.list;
    EXPECT_EQ(Entries(*dialog, S::kIdVersions), Strings{"4.00"}) << c.list;
  }
}

// Which files Next needs for each content, and which it reads.
TEST_F(SelActTest, NextNeedsTheFilesOfTheContent) {
  // Gone means the parameter file is deleted after the seek has listed its version. NoData means a
  // header with no lines, and None means no step file is written.
  enum Para { kParaOk, kParaGone, kParaNoData };
  enum Step { kStepOk, kStepNone, kStepNoData };
  const struct {
    int row;
    Para para;
    Step step;
    bool opens;
  } cases[] = {
      {0, kParaOk, kStepOk, true},       {0, kParaOk, kStepNone, false},    {0, kParaGone, kStepOk, false},
      {0, kParaNoData, kStepOk, false},  {0, kParaOk, kStepNoData, false},  {1, kParaOk, kStepNone, true},
      {1, kParaOk, kStepOk, true},       {1, kParaOk, kStepNoData, false},  {1, kParaNoData, kStepNone, false},
      {1, kParaGone, kStepNone, false},  {2, kParaOk, kStepOk, true},       {2, kParaOk, kStepNone, false},
      {2, kParaGone, kStepOk, false},    {2, kParaNoData, kStepOk, false},  {2, kParaOk, kStepNoData, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " para " + std::to_string(c.para) + " step " +
                 std::to_string(c.step));
    // Each case starts from an empty folder, so no earlier case's files can be listed or read.
    std::filesystem::remove_all(DataFolder());
    std::filesystem::create_directories(DataFolder());
    WriteParamFile(400, kFirstKey, 3, c.para == kParaNoData ? 0 : kParamLines);
    if (c.step != kStepNone) WriteStepFile(400, kFirstKey, 3, c.step == kStepNoData ? 0 : kStepLines);
    confirmations_.clear();

    auto dialog = Open();
    SeekByConditions(*dialog);
    // The seek must list 4.00, which shows the parameter file was present at seek time, before a
    // Gone case removes it.
    ASSERT_EQ(Entries(*dialog, S::kIdVersions), Strings{"4.00"});
    if (c.para == kParaGone) std::filesystem::remove(ParaFile(400));
    dialog->ItemAs<QComboBox>(S::kIdContent)->setCurrentIndex(c.row);
    if (!c.opens) prompt_.ExpectMessage(1307);
    Click(*dialog, S::kIdNext);
    prompt_.VerifyNoneLeft();
    EXPECT_EQ(confirmations_.size(), c.opens ? 1u : 0u);
    EXPECT_TRUE(dialog->isVisible());
  }
}

// Columns 9 and 12 differ in digit count. The hidden Columns list runs beside Versions, so
// choosing 4.10 reads SV 410 at column 12 and choosing 4.00 reads SV 400 at column 9.
TEST_F(SelActTest, VersionsKeepTheirOwnColumnsWhateverTheirDigits) {
  WriteFiles(400, 9);
  WriteFiles(410, 12);
  auto dialog = Open();
  SeekByConditions(*dialog);
  EXPECT_EQ(Entries(*dialog, S::kIdVersions), (Strings{"4.00", "4.10"}));
  EXPECT_EQ(Entries(*dialog, S::kIdColumns), (Strings{"9", "12"}));

  const struct {
    const char* version;
    int sv;
    int column;
  } choices[] = {{"4.10", 410, 12}, {"4.00", 400, 9}};
  for (const auto& c : choices) {
    Choose(*dialog, S::kIdVersions, c.version);
    Click(*dialog, S::kIdNext);
    ASSERT_FALSE(confirmations_.empty());
    EXPECT_EQ(confirmations_.back().version, c.version);
    ExpectImages(*dialog, c.sv, c.column);
  }
}

// Next with a version whose files are complete, Back, then a version whose
// files have fewer data lines, Next: the images handed to the confirmation
// hold the shorter files' data and zeros after it, nothing of the first files.
TEST_F(SelActTest, AShorterVersionAfterALongerOneHandsOverNothingOfTheLonger) {
  // 100 and 300 lines give 400 and 1,200 bytes; every byte up to 768 and 2,048 must then be zero.
  constexpr int kShortParamLines = 100;
  constexpr int kShortStepLines = 300;
  WriteFiles(400);
  WriteParamFile(410, kFirstKey, 3, kShortParamLines);
  WriteStepFile(410, kFirstKey, 3, kShortStepLines);
  std::vector<std::vector<std::uint8_t>> params;
  std::vector<std::vector<std::uint8_t>> steps;
  // Copies the full image sizes from the confirmation before Back, so each Next leaves its own
  // pair in order 4.00, then 4.10.
  onConfirmation_ = [&](CDlgCnffile& confirmation) {
    params.emplace_back(confirmation.GetParamImage(), confirmation.GetParamImage() + 768);
    steps.emplace_back(confirmation.GetStepImage(), confirmation.GetStepImage() + 2048);
    Click(confirmation, CDlgCnffile::kIdBack);
  };
  auto dialog = Open();
  SeekByConditions(*dialog);
  ASSERT_EQ(Entries(*dialog, S::kIdVersions), (Strings{"4.00", "4.10"}));
  for (const char* version : {"4.00", "4.10"}) {
    Choose(*dialog, S::kIdVersions, version);
    Click(*dialog, S::kIdNext);
  }
  ASSERT_EQ(params.size(), 2u);

  const struct {
    int sv, paramLines, stepLines;
  } handed[] = {{400, kParamLines, kStepLines}, {410, kShortParamLines, kShortStepLines}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(handed[i].sv);
    std::vector<std::uint8_t> param = ImageOf(3, handed[i].paramLines, handed[i].sv);
    std::vector<std::uint8_t> step = ImageOf(3, handed[i].stepLines, handed[i].sv + 1);
    param.resize(768, 0);
    step.resize(2048, 0);
    param[25] = 200;  // the confirmation's mark of register 0x000C
    EXPECT_EQ(params[i], param);
    EXPECT_EQ(steps[i], step);
  }
}

// A kept copy of a parameter file with another column order beside it is not
// offered: the one version listed is read at the column of its own file.
TEST_F(SelActTest, AKeptCopyBesideTheParameterFileIsNotOffered) {
  WriteFiles(400, 3);
  // The .bak copy holds the key at column 9 with seed 777. Reading it would make both the column
  // list and the images differ from those of the .vmp file.
  WriteReferred(DataFolder() + "QAV_para(VMQ9_SV400).bak", kFirstKey, 9, kParamLines, 777);
  auto dialog = Open();
  SeekByConditions(*dialog);
  EXPECT_EQ(Entries(*dialog, S::kIdVersions), Strings{"4.00"});
  EXPECT_EQ(Entries(*dialog, S::kIdColumns), Strings{"3"});
  // Loops over every listed entry, so any extra version offered would also have to read column 3
  // of SV 400.
  for (int entry = 0; entry < static_cast<int>(Entries(*dialog, S::kIdVersions).size()); ++entry) {
    dialog->ItemAs<QComboBox>(S::kIdVersions)->setCurrentIndex(entry);
    Click(*dialog, S::kIdNext);
    ExpectImages(*dialog, 400, 3);
  }
  EXPECT_FALSE(confirmations_.empty());
}

// The product-number search fills the hidden found-series list and family text 1. The confirmation
// gets the controller entry joined to the product with a dash.
TEST_F(SelActTest, NextHandsTheConfirmationTheModelVersionAndContent) {
  WriteParamFile(400, "QAVT16RA", 5);
  WriteStepFile(400, "QAVT16RA", 5);
  auto dialog = Open();
  ClickRadio(*dialog, S::kIdModeProductNo);
  QTest::keyClicks(dialog->Item(S::kIdProductNo), "qavt16ra-100");
  Click(*dialog, S::kIdSeekProductNo);
  EXPECT_EQ(dialog->GetItemText(S::kIdProductNoResults), "QAVT16RA-100");
  EXPECT_EQ(dialog->GetItemText(S::kIdFoundSeries), "QAVT");
  EXPECT_EQ(dialog->GetFamilyText(1), "QAV");
  EXPECT_EQ(Entries(*dialog, S::kIdVersions), Strings{"4.00"});
  ASSERT_TRUE(dialog->IsItemEnabled(S::kIdNext));

  Choose(*dialog, S::kIdContent, "Parameter only");
  Click(*dialog, S::kIdNext);
  ASSERT_EQ(confirmations_.size(), 1u);
  EXPECT_EQ(confirmations_[0].product, "QAVT16RA-100");
  EXPECT_EQ(confirmations_[0].ctrlProduct, "VMQ*1*-QAVT16RA-100");
  EXPECT_EQ(confirmations_[0].version, "4.00");
  EXPECT_EQ(confirmations_[0].content, "Parameter only");
  ExpectImages(*dialog, 400, 5);
  EXPECT_EQ(dialog->Reader().GetModel(), "QAVT16RA");
  // The reader splits the product into the header key before the dash and the stroke 100 after it.
  EXPECT_EQ(dialog->Reader().GetStroke(), 100);

  // Back in the confirmation leaves the selection as it was.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->GetItemText(S::kIdProductNoResults), "QAVT16RA-100");
  EXPECT_EQ(dialog->GetItemText(S::kIdContent), "Parameter only");
  EXPECT_TRUE(dialog->IsItemEnabled(S::kIdNext));
}

// The wildcard finds at least two models, and the hidden found-series list runs beside them index
// for index. Only QAVT16RA-100 has a file, so only it lists 4.00.
TEST_F(SelActTest, ChoosingAnotherFoundModelFollowsItsSeries) {
  WriteParamFile(400, "QAVT16RA", 5);
  auto dialog = Open();
  ClickRadio(*dialog, S::kIdModeProductNo);
  QTest::keyClicks(dialog->Item(S::kIdProductNo), "QAV*16RA-100");
  Click(*dialog, S::kIdSeekProductNo);
  const Strings models = Entries(*dialog, S::kIdProductNoResults);
  ASSERT_GE(models.size(), 2u);
  const Strings series = Entries(*dialog, S::kIdFoundSeries);
  for (size_t i = 0; i < models.size(); ++i) {
    Choose(*dialog, S::kIdProductNoResults, models[i]);
    EXPECT_EQ(dialog->GetItemText(S::kIdFoundSeries), series[i]) << models[i];
    EXPECT_EQ(Entries(*dialog, S::kIdVersions), models[i] == "QAVT16RA-100" ? Strings{"4.00"} : Strings{"-"})
        << models[i];
  }
}

TEST_F(SelActTest, CommsSettingTakesTheNewSvNumberFromTheNextRefreshOn) {
  StartController(1, 38400, 250, 10099);
  WriteManualSettings(1, 38400);
  WriteFiles(400);
  WriteFiles(250);
  // The page starts at 300 so that the later 250 can only have come from the comms check.
  page_.SetSvNo(kSv);
  auto dialog = Open();
  SeekByConditions(*dialog);
  ASSERT_EQ(Entries(*dialog, S::kIdVersions), Strings{"4.00"});

  prompt_.ExpectMessage(1104);
  WhenModalOf<CDlgComm2>([](CDlgComm2& comm) {
    EXPECT_TRUE(RunCheck(comm));
    Click(comm, CDialogCnfComm::kIdOk);
  });
  Click(*dialog, S::kIdCommSetting);
  // Both the page and the dialog now hold 250. The versions list still shows 4.00 until the next
  // Seek, which lists only 2.50.
  EXPECT_EQ(page_.GetSvNo(), 250);
  EXPECT_EQ(dialog->GetSvNo(), 250);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Entries(*dialog, S::kIdVersions), Strings{"4.00"});
  Click(*dialog, S::kIdSeekCondition);
  EXPECT_EQ(Entries(*dialog, S::kIdVersions), Strings{"2.50"});
}

TEST_F(SelActTest, ControllerRefusedInCommsSettingEndsTheSelectionWith3) {
  StartController(1, 38400, 300, 10099);
  WriteManualSettings(1, 38400);
  // Queued in order: 1104 when the comms dialog opens, then 1900 after the check.
  prompt_.ExpectMessage(1104).ExpectMessage(1900);
  CDlgSelAct dialog(kSv, &page_);
  WhenModalOf<CDlgSelAct>([](CDlgSelAct& selection) {
    WhenModalOf<CDlgComm2>([](CDlgComm2& comm) { Click(comm, CDialogCnfComm::kIdCheck); });
    Click(selection, S::kIdCommSetting);
  });
  EXPECT_EQ(dialog.DoModal(), 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !returnsToTop_.empty(); }, 5000));
}

// Back ends this dialog with 1, where the file dialog ends with 0; the close box gives 2 in both.
TEST_F(SelActTest, EnterAndEscapeDoNothingBackEndsWith1TheCloseBoxWith2) {
  const struct {
    const char* how;
    int code;
  } endings[] = {{"back", 1}, {"close box", 2}};
  for (const auto& e : endings) {
    CDlgSelAct dialog(kSv, &page_);
    bool stayed = false;
    WhenModalOf<CDlgSelAct>([&](CDlgSelAct& d) {
      for (int id : {S::kIdNext, S::kIdBack, S::kIdSeries}) {
        d.Item(id)->setFocus();
        QTest::keyClick(d.Item(id), Qt::Key_Return);
        QTest::keyClick(d.Item(id), Qt::Key_Escape);
      }
      // Lets any close queued by the key clicks happen before visibility is read.
      QTest::qWait(50);
      stayed = d.isVisible();
      if (std::string(e.how) == "back")
        Click(d, S::kIdBack);
      else
        d.close();
    });
    EXPECT_EQ(dialog.DoModal(), e.code) << e.how;
    EXPECT_TRUE(stayed) << e.how;
  }
}

}  // namespace
