// The maker setup: the encoder-clear option, the product field's completion
// and the backup file made from referred data files that the tests write.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <iterator>

#include "data/CBackupFileRw.h"
#include "data/CBparamRw.h"
#include "data/CFileBind.h"
#include "data/CIniRw.h"
#include "platform/IniFile.h"
#include "shell/CDlgDtl.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui_maker/ReferredData.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// The text the product field shows and lists when the window opens. The tests compare the
// selection and Create's question against it, so it must match the dialog's prompt character for
// character.
constexpr char kPrompt[] = "Please enter the Product No.";

class MakerSetup : public ::testing::Test {
 protected:
  // data_ is built from folder_'s path. Members initialise in declaration order, so folder_ must
  // stay declared before data_.
  MakerSetup() : data_(folder_.Path()) {
    // Two versions whose columns differ for the model QAVT16RA.
    data_.AddVersion(100, {"QAVT16A", "QAVT16RA"});
    // Version 120 puts QAVT16B in front of QAVT16RA. QAVT16RA is therefore at index 1 of version
    // 100's header and index 2 of version 120's, and the columns list and the Create cases below
    // expect exactly these numbers.
    data_.AddVersion(120, {"QAVT16A", "QAVT16B", "QAVT16RA"});
  }

  // A maker setup window, opened as the road opens it.
  std::unique_ptr<CDlgDtl> Open() {
    // Each test gets its own window. The unique_ptr destroys it when it leaves scope, and the Save
    // tests use that to end the window before reading the settings file.
    auto dialog = std::make_unique<CDlgDtl>();
    // With no parent the window stands alone. show() makes it visible, so focus, click and
    // visibility checks can run without a modal loop.
    dialog->CreatePopup(nullptr);
    dialog->show();
    return dialog;
  }

  // Looks up a control by its id as a combo box. The product, version, series, size, columns and
  // controller lists are all reached this way.
  static QComboBox* Box(CDlgDtl& d, int id) { return d.ItemAs<QComboBox>(id); }
  // The product combo's editable line; selection, caret and selectAll go through it.
  static QLineEdit* Edit(CDlgDtl& d) { return Box(d, CDlgDtl::kIdProduct)->lineEdit(); }
  static std::vector<std::string> Entries(CDlgDtl& d, int id) {
    std::vector<std::string> entries;
    // Copies every entry's text in list order, so a test compares a whole list in one expectation.
    for (int i = 0; i < Box(d, id)->count(); ++i) entries.push_back(Box(d, id)->itemText(i).toStdString());
    return entries;
  }
  // keyClicks sends one key event per character, so the dialog's completion runs after each
  // character as it would for an operator.
  static void Type(CDlgDtl& d, const char* text) { QTest::keyClicks(Box(d, CDlgDtl::kIdProduct), text); }
  // Types over the whole field (the prompt at first), as after a Tab into it.
  static void Retype(CDlgDtl& d, const char* text) {
    // Selecting everything first makes the typed text replace the whole field, the prompt
    // included.
    Edit(d)->selectAll();
    Type(d, text);
  }
  static void Key(CDlgDtl& d, Qt::Key key) { QTest::keyClick(Box(d, CDlgDtl::kIdProduct), key); }
  static void Create(CDlgDtl& d) {
    // A real mouse click, so Create's button handler and its prompts run.
    QTest::mouseClick(d.ItemAs<QPushButton>(CDlgDtl::kIdCreate), Qt::LeftButton);
  }
  static void ChooseVersion(CDlgDtl& d, const char* version) {
    // Picks the version entry whose text matches exactly, e.g. "1.20".
    Box(d, CDlgDtl::kIdVersion)->setCurrentIndex(Box(d, CDlgDtl::kIdVersion)->findText(version));
  }
  // Output files go into the temporary program folder beside the referred data.
  std::string Out(const std::string& name) const { return (folder_.Path() / name).string(); }

  TempProgramFolder folder_;
  // Writes encoded parameter and step files under System/Data/VMQ9_QAV of folder_.
  ReferredData data_;
};

// ---- opening and the option ----

TEST_F(MakerSetup, OpensWithItsTextsPromptAndHiddenLists) {
  auto d = Open();
  EXPECT_EQ(d->GetWindowText(), "MAKER SETUP");
  // Each pair is a control id and its expected caption. Streaming the id names the control that
  // differs.
  const std::pair<int, const char*> texts[] = {
      {1074, "Additional Function"}, {1070, "Clear Enc Setting"}, {1069, "Save"},     {1075, "Create"},
      {1076, "Product No.:"},        {1077, "Parameter\nVersion:"}, {1022, "Controller:"}, {1071, "Create"},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(d->GetItemText(id), text) << id;
  // Before anything is typed the product list holds only the prompt.
  EXPECT_EQ(Entries(*d, CDlgDtl::kIdProduct), std::vector<std::string>{kPrompt});
  EXPECT_EQ(d->GetItemText(CDlgDtl::kIdProduct), kPrompt);
  // "-" is the single version entry while no model is chosen.
  EXPECT_EQ(Entries(*d, CDlgDtl::kIdVersion), std::vector<std::string>{"-"});
  EXPECT_EQ(Entries(*d, CDlgDtl::kIdController), std::vector<std::string>{"VMQ*1*"});
  EXPECT_FALSE(d->IsItemEnabled(CDlgDtl::kIdController));
  // Series, size and columns stay hidden, and are empty until a typed text matches a model.
  for (int hidden : {CDlgDtl::kIdSeries, CDlgDtl::kIdSize, CDlgDtl::kIdColumns}) {
    EXPECT_FALSE(d->Item(hidden)->isVisible()) << hidden;
    EXPECT_EQ(Box(*d, hidden)->count(), 0) << hidden;
  }
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(d->minimumSize(), d->maximumSize());  // a fixed size
}

TEST_F(MakerSetup, SaveStoresTheOptionAndTheNextOpeningShowsIt) {
  // The fresh folder has no ENC_CLR key, so the box opens unticked.
  EXPECT_EQ(Open()->GetCheck(CDlgDtl::kIdEncClr), 0);  // no key: 0
  // The order 1, 0, 1 makes every Save change the stored value, in both directions.
  for (int state : {1, 0, 1}) {
    ScriptedPrompt prompt;
    prompt.ExpectMessage(1800);
    {
      // The inner scope destroys the window before the file and a new window are checked.
      auto d = Open();
      d->SetCheck(CDlgDtl::kIdEncClr, state);
      QTest::mouseClick(d->ItemAs<QPushButton>(CDlgDtl::kIdSave), Qt::LeftButton);
    }
    EXPECT_EQ(prompt.ShownPrompts().at(0).message.icon, MbIcon::Information);
    // The default is -1, so a missing key cannot pass as 0 or 1.
    EXPECT_EQ(IniFile::GetInt(CIniRw::GetFilePath(), "COMMUNICATION_SETTING", "ENC_CLR", -1), state);
    // A new window must read the stored value back.
    EXPECT_EQ(Open()->GetCheck(CDlgDtl::kIdEncClr), state);
  }
}

// A settings file that may not be written: Save says the setting could not
// be saved, the tick goes back to what the file says, the file stays as it was.
TEST_F(MakerSetup, SaveThatCannotStoreTheOptionSaysSoAndShowsTheFilesValue) {
  // In each case the tick set before Save is the opposite of the file's value. The third file has
  // no ENC_CLR, and the window shows 0 as with no key.
  const struct {
    const char* file;
    int tick;       // the operator's tick before Save
    int fileValue;  // ENC_CLR as the file holds it
  } cases[] = {
      {"[COMMUNICATION_SETTING]\nCOM_PORT=3\nENC_CLR=1\n", 0, 1},
      {"[COMMUNICATION_SETTING]\nCOM_PORT=3\nENC_CLR=0\n", 1, 0},
      {"[COMMUNICATION_SETTING]\nCOM_PORT=3\n", 1, 0},
  };
  const std::string path = CIniRw::GetFilePath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The file is removed before it is rewritten. Binary mode keeps the text byte for byte for the
    // final comparison.
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << c.file;
    // Only read permissions are left, so Save's write is expected to fail.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    {
      ScriptedPrompt prompt;
      prompt.ExpectMessage(1801);
      auto d = Open();
      // Stops the case if the opening value already differs, since the later checks depend on it.
      ASSERT_EQ(d->GetCheck(CDlgDtl::kIdEncClr), c.fileValue);
      d->SetCheck(CDlgDtl::kIdEncClr, c.tick);
      QTest::mouseClick(d->ItemAs<QPushButton>(CDlgDtl::kIdSave), Qt::LeftButton);
      // Message 1801 must have been shown, and exactly one prompt in all.
      prompt.VerifyNoneLeft();
      ASSERT_EQ(prompt.ShownPrompts().size(), 1u);
      EXPECT_EQ(prompt.ShownPrompts()[0].message.icon, MbIcon::Warning);
      EXPECT_EQ(prompt.ShownPrompts()[0].message.text, "The setting could not be saved.");
      // The tick returns to the file's value. In the first case it goes from 0 back to 1.
      EXPECT_EQ(d->GetCheck(CDlgDtl::kIdEncClr), c.fileValue);
      // A failed Save leaves the window open.
      EXPECT_TRUE(d->isVisible());
    }
    std::ifstream in(path, std::ios::binary);
    // The file must be unchanged, byte for byte.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.file);
    // Gives the owner full access again before the next case.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
}

TEST_F(MakerSetup, ClosingStoresNothing) {
  {
    auto d = Open();
    d->SetCheck(CDlgDtl::kIdEncClr, 1);
    // close() without Save, so nothing may reach the settings file.
    d->close();
  }
  EXPECT_EQ(CIniRw::IsKeyPresent(CIniRw::kEncClr), 0);
}

// ---- the product field ----

TEST_F(MakerSetup, TypingCompletesWithTheFirstModelAndHighlightsTheTail) {
  auto d = Open();
  // "QAVT16R" is a prefix of QAVT16RA only, so the field completes to "QAVT16RA-50" with "A-50"
  // selected. The next keystroke replaces the selection, and GetTypedText holds only the typed
  // part.
  Retype(*d, "QAVT16R");
  EXPECT_EQ(d->GetItemText(CDlgDtl::kIdProduct), "QAVT16RA-50");
  EXPECT_EQ(Edit(*d)->selectedText(), "A-50");
  EXPECT_EQ(d->GetTypedText(), "QAVT16R");
  // The series and size lists run parallel to the product list. The entry at the product's index
  // is the chosen model's series, and the counts match.
  const int index = Box(*d, CDlgDtl::kIdProduct)->currentIndex();
  EXPECT_EQ(Box(*d, CDlgDtl::kIdProduct)->itemText(0).toStdString(), "QAVT16RA-50");
  EXPECT_EQ(Box(*d, CDlgDtl::kIdSeries)->itemText(index), "QAVT");
  EXPECT_EQ(Box(*d, CDlgDtl::kIdSeries)->currentIndex(), index);
  EXPECT_EQ(Box(*d, CDlgDtl::kIdSize)->currentText(), "16");
  EXPECT_EQ(Box(*d, CDlgDtl::kIdSize)->count(), Box(*d, CDlgDtl::kIdProduct)->count());
  // Every listed model begins with the typed text.
  for (const std::string& model : Entries(*d, CDlgDtl::kIdProduct)) EXPECT_EQ(model.rfind("QAVT16R", 0), 0u) << model;
  // Both versions name the model, whatever the SV number.
  EXPECT_EQ(Entries(*d, CDlgDtl::kIdVersion), (std::vector<std::string>{"1.00", "1.20"}));
  // QAVT16RA's column in version 1.00 and in version 1.20.
  EXPECT_EQ(Entries(*d, CDlgDtl::kIdColumns), (std::vector<std::string>{"1", "2"}));

  // "A-1" replaces the selected "A-50". The text now completes to "QAVT16RA-100" with only "00"
  // still untyped.
  Type(*d, "A-1");  // replaces the highlighted tail
  EXPECT_EQ(d->GetItemText(CDlgDtl::kIdProduct), "QAVT16RA-100");
  EXPECT_EQ(Edit(*d)->selectedText(), "00");
  EXPECT_EQ(d->GetTypedText(), "QAVT16RA-1");
}

TEST_F(MakerSetup, BackspaceRemovesTheTailAndTheLastTypedCharacter) {
  auto d = Open();
  Retype(*d, "QAVT16RA-1");
  ASSERT_EQ(d->GetItemText(CDlgDtl::kIdProduct), "QAVT16RA-100");
  // Backspace removes the selected "00" and the typed "1". "QAVT16RA-" then completes again to
  // "-50" with "50" selected.
  Key(*d, Qt::Key_Backspace);
  EXPECT_EQ(d->GetTypedText(), "QAVT16RA-");
  EXPECT_EQ(d->GetItemText(CDlgDtl::kIdProduct), "QAVT16RA-50");
  EXPECT_EQ(Edit(*d)->selectedText(), "50");
  // Backspace over a text that matches nothing deletes its last character.
  Retype(*d, "ZZ9");
  Key(*d, Qt::Key_Backspace);
  EXPECT_EQ(d->GetItemText(CDlgDtl::kIdProduct), "ZZ");
  EXPECT_EQ(d->GetTypedText(), "ZZ");
}

TEST_F(MakerSetup, ACompleteModelTextSelectsThatModel) {
  auto d = Open();
  Retype(*d, "QAVT16RA-100");
  EXPECT_EQ(d->GetItemText(CDlgDtl::kIdProduct), "QAVT16RA-100");
  EXPECT_EQ(Box(*d, CDlgDtl::kIdProduct)->currentText(), "QAVT16RA-100");
  EXPECT_EQ(Edit(*d)->selectedText(), "");
  // With nothing to complete, the caret sits after all 12 characters of "QAVT16RA-100".
  EXPECT_EQ(Edit(*d)->cursorPosition(), 12);
}

TEST_F(MakerSetup, ATextThatMatchesNothingStaysAsTypedAndOffersNoVersion) {
  auto d = Open();
  // A model is chosen first, so the filled lists must be seen to empty again.
  Retype(*d, "QAVT16RA-100");
  Retype(*d, "qavt16");  // the catalogue's texts are compared with case
  EXPECT_EQ(d->GetItemText(CDlgDtl::kIdProduct), "qavt16");
  EXPECT_EQ(Edit(*d)->selectedText(), "");
  // The product list keeps only the typed text, and the versions fall back to "-".
  EXPECT_EQ(Entries(*d, CDlgDtl::kIdProduct), std::vector<std::string>{"qavt16"});
  EXPECT_EQ(Box(*d, CDlgDtl::kIdSeries)->count(), 0);
  EXPECT_EQ(Entries(*d, CDlgDtl::kIdVersion), std::vector<std::string>{"-"});
  EXPECT_EQ(Box(*d, CDlgDtl::kIdColumns)->count(), 0);
  ScriptedPrompt prompt;
  // Create still asks about the text as typed. After Yes, message 1307 follows because no data
  // matches.
  prompt.ExpectMessage(660, MbResult::Yes).ExpectMessage(1307);
  Create(*d);
  EXPECT_EQ(prompt.ShownPrompts().at(0).message.text, "The Backup file of \"qavt16\" will be set.\nOK?");
}

TEST_F(MakerSetup, ClickingIntoTheUntouchedPromptSelectsItSoTypingReplacesIt) {
  auto d = Open();
  d->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
  // Focus is moved away first, so the click enters the field rather than landing inside it.
  d->Item(CDlgDtl::kIdSave)->setFocus();
  // The click is 30 pixels in, at mid-height; Pump then lets the queued focus and selection events
  // run.
  QTest::mouseClick(Edit(*d), Qt::LeftButton, {}, QPoint(30, Edit(*d)->height() / 2));
  Pump(20);
  EXPECT_EQ(Edit(*d)->selectedText(), kPrompt);
  Type(*d, "QAVT16R");
  EXPECT_EQ(d->GetItemText(CDlgDtl::kIdProduct), "QAVT16RA-50");
  // Once something was typed, a click places the caret as usual.
  d->Item(CDlgDtl::kIdSave)->setFocus();
  QTest::mouseClick(Edit(*d), Qt::LeftButton, {}, QPoint(30, Edit(*d)->height() / 2));
  Pump(20);
  EXPECT_EQ(Edit(*d)->selectedText(), "");
}

TEST_F(MakerSetup, TypingInsideATextThatMatchesNothingKeepsTheCaretThere) {
  auto d = Open();
  Retype(*d, "ZZ9");
  // The caret goes after the first Z. Typing "AB" gives "ZABZ9" with the caret at 3, right after
  // the insertion.
  Edit(*d)->setCursorPosition(1);
  Type(*d, "AB");
  EXPECT_EQ(d->GetItemText(CDlgDtl::kIdProduct), "ZABZ9");
  EXPECT_EQ(Edit(*d)->cursorPosition(), 3);
  EXPECT_EQ(d->GetTypedText(), "ZABZ9");
}

TEST_F(MakerSetup, EnterAndLeavingTheFieldTakeTheCompletedText) {
  auto d = Open();
  Retype(*d, "QAVT16R");
  // Return takes the completion as typed text, clears the selection and keeps the window open.
  Key(*d, Qt::Key_Return);
  EXPECT_EQ(d->GetTypedText(), "QAVT16RA-50");
  EXPECT_EQ(Edit(*d)->selectedText(), "");
  EXPECT_TRUE(d->isVisible());

  Retype(*d, "QAVT16RA-1");
  d->activateWindow();
  d->Item(CDlgDtl::kIdProduct)->setFocus();
  // Focus must really arrive in the field first, so that moving it to Create is a real focus-out.
  ASSERT_TRUE(WaitUntil([&] { return d->Item(CDlgDtl::kIdProduct)->hasFocus(); }));
  d->Item(CDlgDtl::kIdCreate)->setFocus();
  // Leaving the field took the completion of "QAVT16RA-1".
  EXPECT_EQ(d->GetTypedText(), "QAVT16RA-100");
}

TEST_F(MakerSetup, EscapeDoesNothingAndTheCloseBoxEndsWithTwo) {
  // A window owned by the test and run modally. OnNextModal acts once DoModal's loop shows it.
  CDlgDtl d;
  OnNextModal([&](QWidget*) {
    // Escape to the product field must leave the window open.
    QTest::keyClick(d.Item(CDlgDtl::kIdProduct), Qt::Key_Escape);
    Pump(30);
    EXPECT_TRUE(d.isVisible());
    d.close();
  });
  // Closing the window ends DoModal with 2.
  EXPECT_EQ(d.DoModal(), 2);
}

// ---- Create ----

TEST_F(MakerSetup, CreateWithTheUntouchedFieldAsksWithThePromptTextAndFindsNoData) {
  auto d = Open();
  ScriptedPrompt prompt;
  // Yes to question 660 leads to message 1307, since the prompt text names no model in the data.
  prompt.ExpectMessage(660, MbResult::Yes).ExpectMessage(1307);
  Create(*d);
  const auto shown = prompt.ShownPrompts();
  ASSERT_EQ(shown.size(), 2u);
  // The question quotes the field's text verbatim inside double quotes.
  EXPECT_EQ(shown[0].message.text, std::string("The Backup file of \"") + kPrompt + "\" will be set.\nOK?");
  EXPECT_EQ(shown[0].message.buttons, MbButtons::YesNo);
  EXPECT_EQ(shown[0].message.icon, MbIcon::Information);
  EXPECT_EQ(shown[1].message.icon, MbIcon::Warning);
}

TEST_F(MakerSetup, NoToTheQuestionOrAnEmptyFieldReadsNothing) {
  auto d = Open();
  Retype(*d, "QAVT16RA-100");
  ScriptedPrompt prompt;
  // No ends Create after the question; VerifyNoneLeft shows that nothing else was asked.
  prompt.ExpectMessage(660, MbResult::No);
  Create(*d);
  prompt.VerifyNoneLeft();
  d->SetItemText(CDlgDtl::kIdProduct, "");
  // An empty field gives warning 656 at once, without the question.
  prompt.ExpectMessage(656);
  Create(*d);
  EXPECT_EQ(prompt.ShownPrompts().back().message.icon, MbIcon::Warning);
}

// The file read back as the write from a backup file reads it, against the
// referred files read straight into images.
struct ReadBack {
  // Receives the backup file's contents; result keeps ReadFile's return value.
  CFileBind bind;
  int result = 0;
};

void ExpectFileHoldsColumn(const std::string& file, const ReferredData& data, int svCode, int column) {
  auto back = std::make_unique<ReadBack>();
  // Reads the file for svCode; the test requires 1 here.
  back->result = CBackupFileRw().ReadFile(file, &back->bind, svCode, 0);
  ASSERT_EQ(back->result, 1);
  EXPECT_EQ(back->bind.GetSvCode(), svCode);
  CBparamRw referred;
  // Stroke 100 matches the "-100" in the product text. ReferredData's "[STROKE]" placeholder
  // becomes 100, so "U100C1-[STROKE]" reads back as "U100C1-100".
  referred.SetModel("QAVT16RA", 100);
  // The whole 768-byte parameter image of that column must be read (set 0); the step set below is
  // 2048 bytes.
  ASSERT_EQ(referred.ReadFile(data.ParamPath(svCode), column, 0, 0), 768);
  for (int i = 0; i < 768; ++i) {
    // Byte 25 must be 1 whatever the referred file holds; every other byte must equal the column's
    // image.
    const int expected = i == 25 ? 1 : *referred.GetImage(0, i);  // "Para protect" is always set
    ASSERT_EQ(*back->bind.GetParamBytes(i), expected) << "parameter byte " << i;
  }
  ASSERT_EQ(referred.ReadFile(data.StepPath(svCode), column, 1, 0), 2048);
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(*back->bind.GetStepBytes(i), *referred.GetImage(1, i)) << "step byte " << i;
  // For svCode 120 and column 2 this is "U120C2-100".
  EXPECT_EQ(back->bind.GetParsedUnitName(), "U" + std::to_string(svCode) + "C" + std::to_string(column) + "-100");
}

TEST_F(MakerSetup, CreateWritesTheChosenVersionsColumnAndTheFileReadsBack) {
  const struct {
    const char* version;
    int svCode;
    int column;
  } cases[] = {{"1.00", 100, 1}, {"1.20", 120, 2}};
  for (const auto& c : cases) {
    auto d = Open();
    Retype(*d, "QAVT16RA-100");
    ChooseVersion(*d, c.version);
    // One output file per version, e.g. "out-1.20.bkp".
    const std::string file = Out(std::string("out-") + c.version + ".bkp");
    ScriptedPrompt prompt;
    // Expected order: Yes to the question, the save dialog returning file, then success message
    // 1401.
    prompt.ExpectMessage(660, MbResult::Yes).ExpectFileSave(file).ExpectMessage(1401);
    Create(*d);
    prompt.VerifyNoneLeft();
    const auto shown = prompt.ShownPrompts();
    ASSERT_EQ(shown.size(), 3u);
    // The save dialog offers the product text plus ".bkp", and "bkp" as extension.
    EXPECT_EQ(shown[1].file.fileName, "QAVT16RA-100.bkp");
    EXPECT_EQ(shown[1].file.defaultExtension, "bkp");
    EXPECT_EQ(shown[2].message.icon, MbIcon::Information);
    ExpectFileHoldsColumn(file, data_, c.svCode, c.column);
  }
}

// A kept copy of the 1.00 parameter file with another column order lies
// beside it: only the files that the creation reads are offered, and 1.00
// is made from its own file's column.
TEST_F(MakerSetup, AKeptCopyOfAParameterFileIsNotOffered) {
  // Dropping "vmp" from version 100's path and adding "bak" names the copy "...).bak". It holds
  // version 120's columns, so a column read from it would not match column 1.
  std::filesystem::copy_file(data_.ParamPath(120), data_.ParamPath(100).substr(0, data_.ParamPath(100).size() - 3) + "bak");
  auto d = Open();
  Retype(*d, "QAVT16RA-100");
  // The copy adds no version and no column.
  EXPECT_EQ(Entries(*d, CDlgDtl::kIdVersion), (std::vector<std::string>{"1.00", "1.20"}));
  EXPECT_EQ(Entries(*d, CDlgDtl::kIdColumns), (std::vector<std::string>{"1", "2"}));
  ChooseVersion(*d, "1.00");
  ScriptedPrompt prompt;
  prompt.ExpectMessage(660, MbResult::Yes).ExpectFileSave(Out("kept.bkp")).ExpectMessage(1401);
  Create(*d);
  prompt.VerifyNoneLeft();
  ExpectFileHoldsColumn(Out("kept.bkp"), data_, 100, 1);
}

TEST_F(MakerSetup, TheWriteFromABackupFileAcceptsTheFileForItsTier) {
  auto d = Open();
  Retype(*d, "QAVT16RA-100");
  ChooseVersion(*d, "1.20");
  const std::string file = Out("QAVT16RA-100.bkp");
  ScriptedPrompt prompt;
  prompt.ExpectMessage(660, MbResult::Yes).ExpectFileSave(file).ExpectMessage(1401);
  Create(*d);
  CFileBind bind;
  // A file made for 1.20 is accepted when read for 150.
  EXPECT_EQ(CBackupFileRw().ReadFile(file, &bind, 150, 0), 1);  // same tier as 1.20
  EXPECT_EQ(bind.GetSvText(), "1.20");
  // Read for 300 the file is refused with message 1712 and ReadFile returns 0.
  prompt.ExpectMessage(1712);
  EXPECT_EQ(CBackupFileRw().ReadFile(file, &bind, 300, 0), 0);
}

TEST_F(MakerSetup, AFileThatCannotBeCreatedShowsTheWriteFailureAndNoCompletion) {
  // A plain file is used as a folder name, so the chosen save path cannot be created.
  std::ofstream(Out("plain-file")) << "x";
  auto d = Open();
  Retype(*d, "QAVT16RA-100");
  ScriptedPrompt prompt;
  // After the save dialog comes write failure 1792, and no 1401.
  prompt.ExpectMessage(660, MbResult::Yes).ExpectFileSave(Out("plain-file/QAVT16RA-100.bkp")).ExpectMessage(1792);
  Create(*d);
  prompt.VerifyNoneLeft();
  EXPECT_FALSE(std::filesystem::exists(Out("plain-file/QAVT16RA-100.bkp")));
}

TEST_F(MakerSetup, ReplacingAnExistingFileAsksFirst) {
  const std::string file = Out("QAVT16RA-100.bkp");
  // The earlier contents show whether the later Create replaced the file.
  std::ofstream(file) << "earlier";
  auto d = Open();
  Retype(*d, "QAVT16RA-100");
  ScriptedPrompt prompt;
  // No to replacement question 605 ends Create, and the old contents stay.
  prompt.ExpectMessage(660, MbResult::Yes).ExpectFileSave(file).ExpectMessage(605, MbResult::No);
  Create(*d);
  prompt.VerifyNoneLeft();
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
  // The field still holds the model. With no version chosen, the file is made from version 1.00's
  // column 1, as the check below shows.
  prompt.ExpectMessage(660, MbResult::Yes).ExpectFileSave(file).ExpectMessage(605, MbResult::Yes).ExpectMessage(1401);
  Create(*d);
  prompt.VerifyNoneLeft();
  ExpectFileHoldsColumn(file, data_, 100, 1);
}

TEST_F(MakerSetup, CancellingTheSaveDialogWritesNothingAndSaysNothing) {
  auto d = Open();
  Retype(*d, "QAVT16RA-100");
  ScriptedPrompt prompt;
  // Cancelling the save dialog ends Create with no further message.
  prompt.ExpectMessage(660, MbResult::Yes).ExpectFileSaveCancel();
  Create(*d);
  prompt.VerifyNoneLeft();
}

TEST_F(MakerSetup, AVersionWithoutStepFileFindsNoData) {
  // Version 130 gets a parameter file but no step file.
  data_.AddParamFileOnly(130, {"QAVT16RA"});
  auto d = Open();
  Retype(*d, "QAVT16RA-100");
  ChooseVersion(*d, "1.30");
  ScriptedPrompt prompt;
  // After Yes, 1307 follows and no save dialog is shown.
  prompt.ExpectMessage(660, MbResult::Yes).ExpectMessage(1307);
  Create(*d);
  prompt.VerifyNoneLeft();
}

TEST_F(MakerSetup, ALaterCreationKeepsNothingOfAnEarlierOne) {
  // A short parameter file (its first item only) after a full one: the rows
  // it does not reach are 0 in the new file, not the earlier model's values.
  auto d = Open();
  Retype(*d, "QAVT16RA-100");
  ScriptedPrompt prompt;
  prompt.ExpectMessage(660, MbResult::Yes).ExpectFileSave(Out("full.bkp")).ExpectMessage(1401);
  Create(*d);
  prompt.VerifyNoneLeft();
  // The same folder that ReferredData writes to.
  const std::filesystem::path folder = folder_.Path() / "System" / "Data" / "VMQ9_QAV";
  for (const char* name : {"QAV_para(VMQ9_SV140).vmp", "QAV_step(VMQ9_SV140).vms"}) {
    // The header marker ReferredData writes, the one model, then a single item "first" of size 1
    // with value 7.
    const std::string text = "[\x8C\x5E\x8E\xAE]QAVT16RA\r\n[N]first:1=7\r\n";
    std::FILE* f = std::fopen((folder / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Encoded with CCode like the other data files, so the dialog reads it the same way.
    CCode().EncodeWrite(f, text.c_str(), static_cast<int>(text.size()));
    std::fclose(f);
  }
  Retype(*d, "QAVT16RA-100");
  // Version 1.40 comes from the two files just written.
  ChooseVersion(*d, "1.40");
  prompt.ExpectMessage(660, MbResult::Yes).ExpectFileSave(Out("short.bkp")).ExpectMessage(1401);
  Create(*d);
  prompt.VerifyNoneLeft();
  CFileBind bind;
  ASSERT_EQ(CBackupFileRw().ReadFile(Out("short.bkp"), &bind, 140, 0), 1);
  EXPECT_EQ(*bind.GetParamBytes(0), 7);
  // Only byte 0 (the item's 7) and byte 25 (1) may be non-zero. Any other value would be left over
  // from the first creation.
  for (int i = 1; i < 768; ++i) ASSERT_EQ(*bind.GetParamBytes(i), i == 25 ? 1 : 0) << i;
}

}  // namespace
