/*
 * Drives the file-reading selection dialog through the shared selection fixture. Each test writes
 * a backup file, or raw and scrambled bytes, into the fixture's folder and opens the dialog. It
 * queues the file prompt's answer before Ref is clicked, sets a content row and clicks Next. It
 * then checks the messages shown and the write confirmations the fixture's watcher recorded. The
 * watcher closes each confirmation with Back, so one dialog takes Next again and again. The Comms
 * setting tests start the simulated controller and arm the nested modal handler before the click
 * that opens it.
 */
#include <QLabel>

#include "data/CBackupFileRw.h"
#include "operations/CDlgComm2.h"
#include "shell/CDlgReadfile.h"
#include "tests/data_backup/BackupTestSupport.h"
#include "tests/gui_select/SelectFixture.h"

namespace {

using R = CDlgReadfile;

// Every dialog here is opened with this SV number. The files written for 250 and 399 below are
// judged against it: 250 is refused for two of the three contents, while 399 passes for all of
// them.
constexpr int kSv = 300;

class ReadfileTest : public SelectFixture {
 protected:
  // Opened with no opener page, unlike the actuator dialog, so no page takes a saved SV number
  // from this dialog.
  std::unique_ptr<CDlgReadfile> Open(int sv = kSv) { return Show<CDlgReadfile>(sv, nullptr); }

  // Plain concatenation, as the fixture's own folder paths use folder_.Path().
  std::string FilePath(const std::string& name) const { return folder_.Path() + name; }

  // A backup file of a controller with SV number `sv`, made as a backup makes it.
  std::string WriteBackup(const std::string& name, int sv) {
    // EXPECT_TRUE on the save lets the test go on to the dialog, so a failed save shows up as a
    // wrong path or message there rather than stopping here.
    CFileBind data;
    BuildSections(&data, MakeValues(7), sv);
    const std::string path = FilePath(name);
    EXPECT_TRUE(CBackupFileRw().SaveFile(path, data));
    return path;
  }

  // The file chosen with Ref.
  void ChooseFile(CDlgReadfile& dialog, const std::string& path) {
    // The answer is queued first because the click on Ref shows the open-file prompt at once and
    // takes the next scripted answer.
    prompt_.ExpectFileOpen(path);
    Click(dialog, R::kIdRef);
  }

  // Sets the index without emitting activated, unlike Choose, so these tests rely on Next reading
  // the content list's current row when it is clicked.
  static void SetRow(CDlgReadfile& dialog, int row) { dialog.ItemAs<QComboBox>(R::kIdContent)->setCurrentIndex(row); }
};

TEST_F(ReadfileTest, OpensWithAnEmptyPathAndNextDisabled) {
  auto dialog = Open();
  EXPECT_EQ(dialog->GetWindowText(), "Select file");
  EXPECT_EQ(dialog->GetItemText(R::kIdPath), "");
  EXPECT_FALSE(dialog->IsItemEnabled(R::kIdNext));
  EXPECT_EQ(Entries(*dialog, R::kIdContent),
            (std::vector<std::string>{"Parameter & Step data", "Parameter only", "Step data only"}));
  EXPECT_EQ(dialog->GetItemText(R::kIdContent), "Parameter & Step data");
  // The caution group is filled (text 407, a loaded picture) even while hidden.
  for (int id : {R::kIdCautionLabel, R::kIdCautionText, R::kIdPicture}) EXPECT_FALSE(dialog->Item(id)->isVisible()) << id;
  EXPECT_EQ(dialog->GetItemText(R::kIdCautionText), StringTable::Load(407));
  EXPECT_FALSE(dialog->ItemAs<QLabel>(R::kIdPicture)->pixmap().isNull());
}

// The first Ref shows exactly one prompt, which proposes BackupFile.bkp with extension bkp. The
// cancelled second Ref then empties only the path field.
TEST_F(ReadfileTest, ACancelledChoiceAfterAGoodOneEmptiesTheFieldAndDisablesNext) {
  const std::string path = WriteBackup("good.bkp", kSv);
  auto dialog = Open();
  ChooseFile(*dialog, path);
  EXPECT_EQ(dialog->GetItemText(R::kIdPath), path);
  EXPECT_TRUE(dialog->IsItemEnabled(R::kIdNext));
  const auto shown = prompt_.ShownPrompts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].file.defaultExtension, "bkp");
  EXPECT_EQ(shown[0].file.fileName, "BackupFile.bkp");

  prompt_.ExpectFileOpenCancel();
  Click(*dialog, R::kIdRef);
  EXPECT_EQ(dialog->GetItemText(R::kIdPath), "");
  EXPECT_FALSE(dialog->IsItemEnabled(R::kIdNext));
  EXPECT_EQ(dialog->GetFilePath(), path);  // kept, but out of reach while Next is disabled
}

// Each case clears confirmations_ first, so after the loop the one entry left is row 2's. Its
// version "2.50" comes from the file's SV 250 shown with two decimals.
TEST_F(ReadfileTest, AFileOfAnotherSvBandIsTakenForStepDataOnly) {
  const std::string path = WriteBackup("sv250.bkp", 250);
  auto dialog = Open();
  ChooseFile(*dialog, path);
  const struct {
    int row;
    bool opens;
  } cases[] = {{0, false}, {1, false}, {2, true}};
  for (const auto& c : cases) {
    confirmations_.clear();
    SetRow(*dialog, c.row);
    // Only refused rows queue 1712. VerifyNoneLeft then shows that an opening row raised no
    // message and that a refused row consumed it.
    if (!c.opens) prompt_.ExpectMessage(1712);
    Click(*dialog, R::kIdNext);
    prompt_.VerifyNoneLeft();
    ASSERT_EQ(confirmations_.size(), c.opens ? 1u : 0u) << c.row;
    // Neither a refusal nor a confirmation closed with Back ends the selection dialog.
    EXPECT_TRUE(dialog->isVisible());
  }
  EXPECT_EQ(confirmations_[0].product, kTestUnitName);
  EXPECT_EQ(confirmations_[0].version, "2.50");
  EXPECT_EQ(confirmations_[0].content, "Step data only");
}

// SV 399 against a dialog opened at 300 opens a confirmation for every row. Repeating row 0 as the
// fourth click gives a fourth entry, and the path field keeps the chosen file.
TEST_F(ReadfileTest, AFileOfTheControllersBandOpensTheConfirmationAgainAndAgain) {
  const std::string path = WriteBackup("sv300.bkp", 399);
  auto dialog = Open();
  ChooseFile(*dialog, path);
  for (int row : {0, 1, 2, 0}) {
    SetRow(*dialog, row);
    Click(*dialog, R::kIdNext);
  }
  ASSERT_EQ(confirmations_.size(), 4u);
  EXPECT_EQ(confirmations_[0].version, "3.99");
  EXPECT_EQ(confirmations_[1].content, "Parameter only");
  EXPECT_EQ(dialog->GetItemText(R::kIdPath), path);
}

// A file without the header line of a backup file would read as all-zero
// images: it is refused before anything is written, whatever the content,
// as a file that opened but is no complete backup file (1793, not 1791).
TEST_F(ReadfileTest, AFileWithoutABackupHeaderIsRefusedForEveryContent) {
  std::string noise;
  // A fixed-seed linear congruential sequence, so the same 200 bytes are written on every run.
  // Each byte is bits 16 and up of a step, cut to a char.
  for (unsigned x = 12345, i = 0; i < 200; ++i) noise += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  CFileBind data;
  BuildSections(&data, MakeValues(3), kSv);
  // The text of a real backup; cutting up to the first CRLF leaves its lines with the header line
  // gone.
  const std::string lines = CBackupFileRw::PartText(data, 0);
  const struct {
    const char* name;
    std::string bytes;
    // Scrambled entries go through CCode as the fixture's referred files do; the others are
    // written byte for byte.
    bool scramble;
  } files[] = {
      {"empty", "", false},
      {"random bytes", noise, false},
      {"plain text", "BackupDataV003,3.00,3.0.0.0,2026/12/06 09:48:42\r\n", false},
      {"other text", "Hello\r\nworld\r\n", true},
      {"referred data", "[\x8C\x5E\x8E\xAE]M1,M2\r\n[N]a:2=1,2\r\n", true},
      {"lines without the header", lines.substr(lines.find("\r\n") + 2), true},
  };
  for (const auto& f : files) {
    const std::string path = FilePath(std::string(f.name) + ".bkp");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (f.scramble)
      ASSERT_TRUE(CCode().EncodeWrite(file, f.bytes.data(), static_cast<int>(f.bytes.size())));
    else
      std::fwrite(f.bytes.data(), 1, f.bytes.size(), file);
    std::fclose(file);

    // A fresh dialog per file, with each content row tried in turn. Every try must queue and
    // consume 1793 with an error icon, and the message text must name the file's path.
    auto dialog = Open();
    ChooseFile(*dialog, path);
    for (int row : {0, 1, 2}) {
      SetRow(*dialog, row);
      prompt_.ExpectMessage(1793);
      Click(*dialog, R::kIdNext);
      prompt_.VerifyNoneLeft();
      const auto shown = prompt_.ShownPrompts();
      ASSERT_FALSE(shown.empty());
      EXPECT_NE(shown.back().message.text.find(path), std::string::npos) << f.name;
      EXPECT_EQ(shown.back().message.icon, MbIcon::Error);
    }
    // Not one of the six files, for any row, reached a confirmation.
    EXPECT_TRUE(confirmations_.empty()) << f.name;
  }
}

TEST_F(ReadfileTest, CommsSettingKeepsTheSvNumberTheDialogWasOpenedWith) {
  StartController(1, 38400, 250, 10099);
  WriteManualSettings(1, 38400);
  const std::string path = WriteBackup("sv250.bkp", 250);
  auto dialog = Open();
  ChooseFile(*dialog, path);
  prompt_.ExpectMessage(1104);
  // Armed before the click because the comms dialog runs modally inside that click.
  WhenModalOf<CDlgComm2>([](CDlgComm2& comm) {
    EXPECT_TRUE(RunCheck(comm));
    Click(comm, CDialogCnfComm::kIdOk);
  });
  Click(*dialog, R::kIdCommSetting);
  ASSERT_FALSE(svNumbers_.empty());
  // The fixture recorded 250 as the last SV number from the check. The dialog keeps the 300 it was
  // opened with, so the 250 file is still refused with 1712.
  EXPECT_EQ(svNumbers_.back(), 250);
  EXPECT_EQ(dialog->GetSvNo(), kSv);
  prompt_.ExpectMessage(1712);
  Click(*dialog, R::kIdNext);
  EXPECT_TRUE(confirmations_.empty());
}

TEST_F(ReadfileTest, ControllerRefusedInCommsSettingEndsTheDialogWith3) {
  StartController(1, 38400, 99, 20099);
  WriteManualSettings(1, 38400);
  // Queued in order: 1104 when the comms dialog opens, then 1904 after the check.
  prompt_.ExpectMessage(1104).ExpectMessage(1904);
  CDlgReadfile dialog(kSv, nullptr);
  WhenModalOf<CDlgReadfile>([](CDlgReadfile& d) {
    // The inner handler is armed inside the outer one, while the selection dialog's own loop runs,
    // and before its Comms setting click opens the nested dialog.
    WhenModalOf<CDlgComm2>([](CDlgComm2& comm) { Click(comm, CDialogCnfComm::kIdCheck); });
    Click(d, R::kIdCommSetting);
  });
  EXPECT_EQ(dialog.DoModal(), 3);
  // Ending with 3 also leaves a return to the top recorded; it may arrive after DoModal returns,
  // hence the wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !returnsToTop_.empty(); }, 5000));
}

TEST_F(ReadfileTest, EnterAndEscapeDoNothingBackEndsWith0TheCloseBoxWith2) {
  const struct {
    bool back;
    int code;
  } endings[] = {{true, 0}, {false, 2}};
  for (const auto& e : endings) {
    CDlgReadfile dialog(kSv, nullptr);
    bool stayed = false;
    WhenModalOf<CDlgReadfile>([&](CDlgReadfile& d) {
      for (int id : {R::kIdRef, R::kIdBack, R::kIdContent}) {
        d.Item(id)->setFocus();
        QTest::keyClick(d.Item(id), Qt::Key_Return);
        QTest::keyClick(d.Item(id), Qt::Key_Escape);
      }
      // Gives any close queued by the key clicks time to take effect before visibility is read.
      QTest::qWait(50);
      stayed = d.isVisible();
      if (e.back)
        Click(d, R::kIdBack);
      else
        d.close();
    });
    EXPECT_EQ(dialog.DoModal(), e.code);
    EXPECT_TRUE(stayed);
  }
}

}  // namespace
