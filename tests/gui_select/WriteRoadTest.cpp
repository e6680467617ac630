/*
 * Tests the two ways of writing into the simulated controller: choosing an actuator in CDlgSelAct,
 * and reading a backup file in CDlgReadfile. It also checks that damaged backup files are refused,
 * that the function page opens both dialogs with its SV number, and that both dialogs keep a fixed
 * size. Each test calls Connect first, then drives a dialog by clicks and checks the simulator's
 * parameter area, step area and register 0x000C.
 */
#include <QAbstractButton>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/CBackupFileRw.h"
#include "shell/CDlgReadfile.h"
#include "shell/CDlgSelAct.h"
#include "tests/data_backup/BackupTestSupport.h"
#include "tests/gui_select/SelectFixture.h"
#include "tests/support/WrittenRegisters.h"

namespace {

constexpr int kSv = 300;
constexpr int kBaud = 38400;

// The two write roads into the simulated controller.
class WriteRoadTest : public SelectFixture {
 protected:
  // Starts the simulator with id 1, kBaud, SV kSv and 20099, opens the port to it and hands that
  // port to CDialogCom, so every dialog shown afterwards exchanges through it.
  void Connect() {
    StartController(1, kBaud, kSv, 20099);
    handle_ = port_.Open(kPort, kBaud);
    ASSERT_TRUE(IsPortOpen(handle_));
    CDialogCom::SetConnection(&port_, handle_, PortSettings{kPort, kBaud, 1});
  }

  // The simulator's parameter area against an image, register by register,
  // leaving out the registers the write sets itself.
  void ExpectParamArea(const std::uint8_t* image) {
    const ParamImage area = sim_->Controller().ParamArea();
    // An empty vector means that no register compared differs from the image.
    EXPECT_EQ(DifferingRegisters(area.data(), image, 0x180, 0, kRegistersTheWriteSets), std::vector<int>{});
  }
  void ExpectStepArea(const std::uint8_t* image) {
    const StepImage area = sim_->Controller().StepArea();
    EXPECT_EQ(std::memcmp(area.bytes.data(), image, area.bytes.size()), 0);
  }
  // Low byte of register 0x000C: the first test expects 1 and the second expects the 0x37 put into
  // the backup's "Para protect" row.
  int Reg0CLow() { return sim_->Controller().Register(0x000C) & 0xFF; }
};

TEST_F(WriteRoadTest, WriteBySelectingTheActuatorPutsTheReferredColumnIntoTheController) {
  Connect();
  WriteParamFile(400, "QAVT16A", 6);
  WriteStepFile(400, "QAVT16A", 6);
  auto dialog = Show<CDlgSelAct>(kSv, &page_);
  Choose(*dialog, CDlgSelAct::kIdSeries, "QAVT(W)");
  Choose(*dialog, CDlgSelAct::kIdSize, "16");
  Click(*dialog, CDlgSelAct::kIdSeekCondition);
  WriteInConfirmation(1302);
  Click(*dialog, CDlgSelAct::kIdNext);
  // Exactly one confirmation must have opened before the areas are compared.
  ASSERT_EQ(confirmations_.size(), 1u);

  const std::vector<std::uint8_t> params = ImageOf(6, kParamLines, 400);
  const std::vector<std::uint8_t> steps = ImageOf(6, kStepLines, 401);
  ExpectParamArea(params.data());
  ExpectStepArea(steps.data());
  EXPECT_EQ(Reg0CLow(), 1);
}

TEST_F(WriteRoadTest, WriteFromABackupFilePutsTheFileIntoTheController) {
  Connect();
  BackupValues values = MakeValues(11);
  // This value comes back at the end of the test through Reg0CLow, which shows that register
  // 0x000C is taken from the file.
  values.params[CFileBind::FindParamRow(0x000C, 1)] = 0x37;  // "Para protect"
  CFileBind data;
  BuildSections(&data, values, kSv);
  const std::string path = folder_.Path() + "whole.bkp";
  ASSERT_TRUE(CBackupFileRw().SaveFile(path, data));

  auto dialog = Show<CDlgReadfile>(kSv, nullptr);
  prompt_.ExpectFileOpen(path);
  Click(*dialog, CDlgReadfile::kIdRef);
  WriteInConfirmation(1302);
  Click(*dialog, CDlgReadfile::kIdNext);
  ASSERT_EQ(confirmations_.size(), 1u);
  // The confirmation shows the product named by the backup file, not one chosen in a list.
  EXPECT_EQ(confirmations_[0].product, kTestUnitName);

  ExpectParamArea(ExpectedParamImage(values).data());
  ExpectStepArea(ExpectedStepImage(values).data());
  EXPECT_EQ(Reg0CLow(), 0x37);
}

// A backup file that is not whole is refused at Next with message 1793, for
// every content: no confirmation opens and not one request reaches the
// controller, though the operator would press Write.
TEST_F(WriteRoadTest, ABackupFileThatIsNotWholeSendsNothing) {
  Connect();
  // The parameter area is kept so it can be compared after every damaged file has been tried.
  const ParamImage before = sim_->Controller().ParamArea();
  CFileBind data;
  BuildSections(&data, MakeValues(12), kSv);
  const std::string whole = folder_.Path() + "whole.bkp";
  ASSERT_TRUE(CBackupFileRw().SaveFile(whole, data));
  std::string bytes;
  {
    std::FILE* file = std::fopen(whole.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[4096];
    // Reads the saved file in 4096-byte chunks until fread returns 0, so bytes holds the file
    // exactly as written.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
    std::fclose(file);
  }
  // Plain text of both parts; every damaged variant except the first is built from this text and
  // encoded again below.
  const std::string text = CBackupFileRw::PartText(data, 0) + CBackupFileRw::PartText(data, 1);
  // Finds the line that starts with `start` after a CRLF; the +2 skips that CRLF so the position
  // is the line's first character.
  const auto lineAt = [&text](const std::string& start) { return text.find("\r\n" + start) + 2; };
  // Removes the line at `at` together with its own CRLF; a line at 10 whose CRLF is at 20 loses 12
  // characters.
  const auto without = [&text](size_t at) { return std::string(text).erase(at, text.find("\r\n", at) + 2 - at); };
  // 10 is the length of "StepData\r\n", so firstStep is the start of the first step line.
  const size_t firstStep = text.find("StepData\r\n") + 10;
  const struct {
    const char* name;
    std::string content;
    bool scramble;
  } files[] = {
      {"cut at 4096 bytes", bytes.substr(0, 4096), false},
      {"cut just before StepData", text.substr(0, text.find("StepData")), true},
      {"a parameter line missing", without(lineAt("D0006,")), true},
      {"a step line missing", without(firstStep), true},
      {"an odd line among the parameters", std::string(text).insert(lineAt("D0006,"), "odd line of another tool\r\n"), true},
      {"an empty line among the steps", std::string(text).insert(firstStep, "\r\n"), true},
  };
  // Were a confirmation to open, the operator would write.
  onConfirmation_ = [](CDlgCnffile& confirmation) {
    Click(confirmation, CDlgCnffile::kIdWrite);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !confirmation.GetModbus(); }, 60000));
    Click(confirmation, CDlgCnffile::kIdBack);
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = folder_.Path() + "damaged.bkp";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Edited text is encoded with CCode like a saved file; the cut case writes already-encoded
    // bytes unchanged.
    if (f.scramble)
      ASSERT_TRUE(CCode().EncodeWrite(file, f.content.data(), static_cast<int>(f.content.size())));
    else
      std::fwrite(f.content.data(), 1, f.content.size(), file);
    std::fclose(file);
    auto dialog = Show<CDlgReadfile>(kSv, nullptr);
    prompt_.ExpectFileOpen(path);
    Click(*dialog, CDlgReadfile::kIdRef);
    // Every content row must be refused: both parts, and each part alone.
    for (int row : {0, 1, 2}) {
      dialog->ItemAs<QComboBox>(CDlgReadfile::kIdContent)->setCurrentIndex(row);
      prompt_.ExpectMessage(1793);
      Click(*dialog, CDlgReadfile::kIdNext);
      // The short wait lets any late prompt or confirmation appear before the checks.
      QTest::qWait(50);
      prompt_.VerifyNoneLeft();
      EXPECT_TRUE(confirmations_.empty()) << row;
      // Stops at the first failure so that one fault is not reported for every remaining file and
      // row.
      if (HasFailure()) return;
    }
  }
  // Over all files and rows, not one request reached the simulator and its parameters are
  // unchanged.
  EXPECT_EQ(sim_->RequestCount(), 0);
  EXPECT_EQ(sim_->Controller().ParamArea().bytes, before.bytes);
}

TEST_F(WriteRoadTest, FunctionPageOpensBothDialogsWithItsSvNumber) {
  // 250 differs from kSv, so the checks at the end show that the dialogs take the page's number.
  page_.SetSvNo(250);
  int selActSv = 0;
  int readfileSv = 0;
  // The handler must be set before the click, because the click runs the dialog modally.
  WhenModalOf<CDlgSelAct>([&](CDlgSelAct& d) {
    selActSv = d.GetSvNo();
    EXPECT_EQ(d.parentWidget(), &page_);
    Click(d, CDlgSelAct::kIdBack);
  });
  page_.ItemAs<QAbstractButton>(CPageFunc::kIdWriteBySelAct)->click();
  WhenModalOf<CDlgReadfile>([&](CDlgReadfile& d) {
    readfileSv = d.GetSvNo();
    EXPECT_EQ(d.parentWidget(), &page_);
    Click(d, CDlgReadfile::kIdBack);
  });
  page_.ItemAs<QAbstractButton>(CPageFunc::kIdWriteBySelFile)->click();
  EXPECT_EQ(selActSv, 250);
  EXPECT_EQ(readfileSv, 250);
}

// Both dialogs keep a fixed size in either language with every shown control
// inside; VMQ_SHOT_DIR=<folder> saves their pictures there.
TEST_F(WriteRoadTest, DialogsKeepAFixedSizeInBothLanguages) {
  const char* shots = std::getenv("VMQ_SHOT_DIR");
  for (Language language : {Language::English, Language::Japanese}) {
    StringTable::SetLanguage(language);
    std::vector<std::unique_ptr<DialogBase>> dialogs;
    dialogs.push_back(Show<CDlgSelAct>(kSv, nullptr));
    dialogs.push_back(Show<CDlgReadfile>(kSv, nullptr));
    for (auto& dialog : dialogs) {
      QTest::qWait(20);
      // Template id plus language suffix names each dialog in failure messages and screenshot
      // files.
      const std::string name = std::to_string(dialog->TemplateId()) + (language == Language::English ? "-en" : "-ja");
      EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << name;
      EXPECT_EQ(dialog->size(), dialog->minimumSize()) << name;
      for (int id : dialog->ItemIds()) {
        QWidget* w = dialog->Item(id);
        // Hidden controls are not checked for position or width.
        if (!w->isVisible()) continue;
        const QRect inDialog(w->mapTo(dialog.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(dialog->rect().contains(inDialog)) << name << " control " << id;
        // A control narrower than its minimum size hint would cut its text.
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name << " control " << id;
      }
      if (shots) dialog->grab().save(QDir(shots).filePath(QString::fromStdString(name + ".png")));
    }
    // Filled lists do not change the size.
    auto& selection = static_cast<CDlgSelAct&>(*dialogs[0]);
    const QSize before = selection.size();
    Choose(selection, CDlgSelAct::kIdSeries, "QAOC");
    Choose(selection, CDlgSelAct::kIdSize, "25");
    Click(selection, CDlgSelAct::kIdSeekCondition);
    QTest::qWait(20);
    EXPECT_EQ(selection.size(), before);
    if (shots) selection.grab().save(QDir(shots).filePath(language == Language::English ? "136-en-seek.png" : "136-ja-seek.png"));
  }
  // Sets English back so that later tests start from it.
  StringTable::SetLanguage(Language::English);
}

}  // namespace
