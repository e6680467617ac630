/*
 * Drives the communication dialogs CDlgComm and CDlgComm2, and the CPageComm page, as real
 * widgets. CommFixture links port numbers to device files and keeps the settings file in a
 * temporary program folder. Each test links the ports it needs, writes or reads the settings file,
 * and opens a dialog with CreatePopup or DoModal. It then compares the shown combo texts, the
 * checks and the enabled states. Several tests read the settings file back, which proves that
 * showing or restoring values writes nothing. prompt_ is told about each expected message before
 * the action that shows it.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "operations/CDlgComm.h"
#include "operations/CDlgComm2.h"
#include "operations/CPageComm.h"
#include "platform/PortMap.h"
#include "tests/gui_comm/CommFixture.h"

namespace {

using C = CDialogCnfComm;

class CommScreenTest : public CommFixture {};

TEST_F(CommScreenTest, FirstOpeningCreatesTheSettingsFileWithTheDefaults) {
  // Port 1 is linked as well, so the expected COM_PORT=3 shows that the default does not come from
  // the first mapped port.
  LinkPort(1, "/dev/null");
  LinkPort(3, "/dev/zero");
  // No settings file exists yet, so CreatePopup must write one that holds every default line
  // below.
  CDlgComm dialog(0, nullptr);
  dialog.CreatePopup(nullptr);
  const std::string text = TempProgramFolder::ReadText(SettingsPath());
  for (const char* line : {"COM_NUM=20", "COM_PORT=3", "COM_SELECT=0", "COM_BITRATE=38400", "COM_CONNECTION_ID=1",
                           "ENC_CLR=1"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(ShownSettings(dialog), (Shown{"COM3", "38400", "1"}));
  // Manual is checked, as COM_SELECT=0 in the new file says.
  EXPECT_TRUE(dialog.GetCheck(C::kIdManual));
  EXPECT_FALSE(dialog.GetCheck(C::kIdAuto));
}

TEST_F(CommScreenTest, ValuesOutsideTheListsShowTheFirstItemAndChangeNothing) {
  LinkPort(2, "/dev/null");
  LinkPort(4, "/dev/zero");
  // A baud of 1200 or 0 and an ID of 0 or 40 lie outside the lists, so they show the first items.
  // 230400 and 32 are the last items and show as they are.
  struct Case {
    int baud, id;
    std::string shownBaud, shownId;
  } cases[] = {{1200, 0, "9600", "1"}, {0, 40, "9600", "1"}, {230400, 32, "230400", "32"}};
  for (const Case& c : cases) {
    const std::string before = "[COMMUNICATION_SETTING]\nCOM_PORT=7\nCOM_BITRATE=" + std::to_string(c.baud) +
                               "\nCOM_CONNECTION_ID=" + std::to_string(c.id) + "\n";
    // The System folder is created before the file is written into it, and create_directories does
    // nothing when the folder already exists.
    std::filesystem::create_directories(folder_.Path() + "System");
    TempProgramFolder::WriteText(SettingsPath(), before);
    CDlgComm2 dialog(nullptr);
    dialog.CreatePopup(nullptr);
    // COM7 is not mapped: the first port of the map (a serial device of this machine may come first).
    EXPECT_EQ(Text(dialog, C::kIdPort), PortMap(folder_.Path()).List().front().name);
    EXPECT_EQ(Text(dialog, C::kIdBaud), c.shownBaud);
    EXPECT_EQ(Text(dialog, C::kIdCtrlId), c.shownId);
    // The ID list keeps all 32 entries whatever ID the file holds.
    EXPECT_EQ(dialog.ItemAs<QComboBox>(C::kIdCtrlId)->count(), 32);
    // The file is compared in full with what was written, so showing a fallback value must not
    // save it.
    EXPECT_EQ(TempProgramFolder::ReadText(SettingsPath()), before);
  }
}

TEST_F(CommScreenTest, ScreensTakeTheirTextsFromTheStringTableInBothLanguages) {
  LinkPort(3, "/dev/null");
  // The caption and label texts are compared literally, while End and Next are compared with
  // string-table entries, which follow the current language.
  struct Case {
    Language language;
    const char* caption;
    const char* check;
    const char* speed;
  } cases[] = {{Language::English, "Comms Setting", "Check\ncommunication", "Comms\nSpeed (bps):"},
               {Language::Japanese, "通信設定", "通信\n確認", "通信速度\n(bps):"}};
  for (const Case& c : cases) {
    StringTable::SetLanguage(c.language);
    CDlgComm dialog(0, nullptr);
    dialog.CreatePopup(nullptr);
    EXPECT_EQ(dialog.GetWindowText(), c.caption);
    EXPECT_EQ(Text(dialog, C::kIdCheck), c.check);
    EXPECT_EQ(Text(dialog, C::kIdBaudLabel), c.speed);
    EXPECT_EQ(Text(dialog, C::kIdEnd), StringTable::Load(121));
    EXPECT_EQ(Text(dialog, C::kIdNext), StringTable::Load(122));
    // The picture label must hold an image in either language.
    EXPECT_FALSE(dialog.ItemAs<QLabel>(C::kIdPicture)->pixmap().isNull());
  }
  StringTable::SetLanguage(Language::Japanese);
  CDlgComm2 second(nullptr);
  second.CreatePopup(nullptr);
  EXPECT_EQ(Text(second, C::kIdOk), "OK");  // keeps the template's own text
  // CDlgComm2 shows neither Next nor End.
  EXPECT_FALSE(second.IsItemShown(C::kIdNext));
  EXPECT_FALSE(second.IsItemShown(C::kIdEnd));
}

TEST_F(CommScreenTest, TypedValueSelectsTheEqualItemWhenTheComboLosesTheFocus) {
  LinkPort(3, "/dev/null");
  // A text that is not in the list, such as "12345" for the rate or "abc" for the ID, stays shown
  // while the combo's own popup holds the focus. It falls back to the first item only when the
  // focus moves to another control.
  struct Case {
    int control;
    const char* typed;
    const char* shownWithListOpen;  // opening the combo's own list keeps the focus there
    const char* shown;
  } cases[] = {{C::kIdBaud, "12345", "12345", "9600"},
               {C::kIdBaud, "38400", "38400", "38400"},
               {C::kIdCtrlId, "17", "17", "17"},
               {C::kIdCtrlId, "abc", "abc", "1"}};
  CDlgComm dialog(0, nullptr);
  dialog.CreatePopup(nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  for (const Case& c : cases) {
    auto* box = dialog.ItemAs<QComboBox>(c.control);
    // Starting from index 2 rather than 0 makes a fallback to the first item distinguishable from
    // an untouched selection.
    box->setCurrentIndex(2);
    box->setFocus();
    // selectAll makes the typed keys replace the whole edit text instead of adding to it.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), c.typed);
    EXPECT_EQ(box->currentText().toStdString(), c.typed);
    box->showPopup();
    EXPECT_EQ(box->currentText().toStdString(), c.shownWithListOpen) << c.typed;
    box->hidePopup();
    box->setFocus();
    // Moving the focus to the Check button is the focus loss that either selects the equal item or
    // falls back to the first one.
    dialog.Item(C::kIdCheck)->setFocus();
    EXPECT_EQ(box->currentText().toStdString(), c.shown) << c.typed;
  }
}

TEST_F(CommScreenTest, InitializeRestoresTheSavedSettingsOnlyInManualMode) {
  LinkPort(3, "/dev/null");
  LinkPort(5, "/dev/zero");
  WriteSettings({"COM_PORT=5", "COM_SELECT=0", "COM_BITRATE=115200", "COM_CONNECTION_ID=4"});
  const std::string before = TempProgramFolder::ReadText(SettingsPath());
  // Initialize is expected to show one information message.
  prompt_.ExpectMessage(1110);
  CDlgComm dialog(0, nullptr);
  dialog.CreatePopup(nullptr);
  // All three combos are moved away from the saved values, so the restore can be seen in each of
  // them.
  dialog.ItemAs<QComboBox>(C::kIdBaud)->setCurrentIndex(0);
  dialog.ItemAs<QComboBox>(C::kIdCtrlId)->setCurrentIndex(9);
  dialog.ItemAs<QComboBox>(C::kIdPort)->setCurrentIndex(0);
  Click(dialog, C::kIdInitialize);
  EXPECT_EQ(ShownSettings(dialog), (Shown{"COM5", "115200", "4"}));
  EXPECT_EQ(prompt_.ShownPrompts()[0].message.icon, MbIcon::Information);
  // Restoring reads the file and leaves it unchanged.
  EXPECT_EQ(TempProgramFolder::ReadText(SettingsPath()), before);

  // In Auto mode Initialize and the rate are disabled, while the port and Check stay usable. Back
  // in Manual, Initialize and the ID are enabled.
  Click(dialog, C::kIdAuto);
  EXPECT_FALSE(dialog.IsItemEnabled(C::kIdInitialize));
  EXPECT_FALSE(dialog.IsItemEnabled(C::kIdBaud));
  EXPECT_TRUE(dialog.IsItemEnabled(C::kIdPort));
  EXPECT_TRUE(dialog.IsItemEnabled(C::kIdCheck));
  Click(dialog, C::kIdManual);
  EXPECT_TRUE(dialog.IsItemEnabled(C::kIdInitialize));
  EXPECT_TRUE(dialog.IsItemEnabled(C::kIdCtrlId));
}

TEST_F(CommScreenTest, NextIsEnabledAtOnceOnlyAfterAReturnToTheTop) {
  LinkPort(3, "/dev/null");
  // The first constructor argument decides Next on opening: 1 enables it and 0 leaves it disabled.
  for (int enableNext : {0, 1}) {
    CDlgComm dialog(enableNext, nullptr);
    dialog.CreatePopup(nullptr);
    EXPECT_EQ(dialog.IsItemEnabled(C::kIdNext), enableNext == 1);
  }
}

TEST_F(CommScreenTest, ReloadingThePageShowsTheSavedSettingsAgain) {
  LinkPort(3, "/dev/null");
  LinkPort(6, "/dev/zero");
  WriteSettings({"COM_PORT=3", "COM_SELECT=0", "COM_BITRATE=19200", "COM_CONNECTION_ID=2"});
  QWidget top;
  CPageComm page(nullptr);
  page.CreatePage(&top);
  // This is an unsaved edit of the baud combo, which the reload must discard.
  page.ItemAs<QComboBox>(C::kIdBaud)->setCurrentIndex(5);
  // The file changes behind the page, and COM_SELECT=1 means the reload must also switch the page
  // to Auto.
  WriteSettings({"COM_PORT=6", "COM_SELECT=1", "COM_BITRATE=57600", "COM_CONNECTION_ID=12"});
  page.LoadSettings();  // the main window's call when the tab is selected
  EXPECT_EQ(ShownSettings(page), (Shown{"COM6", "57600", "12"}));
  EXPECT_TRUE(page.GetCheck(C::kIdAuto));
  EXPECT_FALSE(page.IsItemShown(C::kIdNext));
}

TEST_F(CommScreenTest, ClosingKeysAndButtonsEndTheDialogsWithTheirCodes) {
  LinkPort(3, "/dev/null");
  // CDlgComm ends with 0 through End, Escape or closing. CDlgComm2 ends with 1 through OK and with
  // 2 through Escape or closing.
  struct Case {
    int templateId;
    std::function<void(DialogBase&)> act;
    int code;
  } cases[] = {
      {CDlgComm::kTemplateId, [](DialogBase& d) { Click(d, C::kIdEnd); }, 0},
      {CDlgComm::kTemplateId, [](DialogBase& d) { QTest::keyClick(d.Item(C::kIdPort), Qt::Key_Escape); }, 0},
      {CDlgComm::kTemplateId, [](DialogBase& d) { d.close(); }, 0},
      {CDlgComm2::kTemplateId, [](DialogBase& d) { Click(d, C::kIdOk); }, 1},
      {CDlgComm2::kTemplateId, [](DialogBase& d) { QTest::keyClick(d.Item(C::kIdPort), Qt::Key_Escape); }, 2},
      {CDlgComm2::kTemplateId, [](DialogBase& d) { d.close(); }, 2},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CDialogCnfComm> dialog;
    if (c.templateId == CDlgComm::kTemplateId)
      dialog = std::make_unique<CDlgComm>(1, nullptr);
    else
      dialog = std::make_unique<CDlgComm2>(nullptr);
    // A zero-delay timer runs the keys once DoModal has entered its event loop, because DoModal
    // returns only when the dialog ends.
    QTimer::singleShot(0, [&] {
      // Enter first: it does nothing.
      QTest::keyClick(dialog->Item(C::kIdPort), Qt::Key_Return);
      c.act(*dialog);
    });
    EXPECT_EQ(dialog->DoModal(), c.code) << c.templateId;
  }
  // No check ran: closing hands no SV number on (the Function page keeps the one it has).
  EXPECT_TRUE(svNumbers_.empty());
}

TEST_F(CommScreenTest, TabIntoTheAutoManualPairLandsOnTheCheckedButton) {
  LinkPort(3, "/dev/null");
  for (int select : {0, 1}) {
    // COM_SELECT 0 saves Manual and 1 saves Auto, so each pass starts with the other radio button
    // checked.
    WriteSettings({"COM_PORT=3", "COM_SELECT=" + std::to_string(select), "COM_BITRATE=38400", "COM_CONNECTION_ID=1"});
    CDlgComm dialog(0, nullptr);
    const int checked = select ? C::kIdAuto : C::kIdManual;
    const int other = select ? C::kIdManual : C::kIdAuto;
    QTimer::singleShot(0, [&] {
      // The dialog is activated first so that the key clicks reach the focused widget.
      dialog.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
      // Forward from the port combo, and back from beyond the pair.
      for (bool back : {false, true}) {
        QWidget* from = back ? dialog.Item(C::kIdCheck) : dialog.Item(C::kIdPort);
        from->setFocus(Qt::OtherFocusReason);
        QWidget* start = QApplication::focusWidget();
        // At most 8 Tab presses are made, so a focus chain that never reaches a radio button fails
        // instead of looping. The first radio button reached must be the checked one.
        for (int k = 0; k < 8 && !qobject_cast<QRadioButton*>(QApplication::focusWidget()); ++k)
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), dialog.Item(checked)) << select << back << start;
      }
      // The operator's choice moves the tab stop with it.
      Click(dialog, other);
      dialog.Item(C::kIdPort)->setFocus(Qt::OtherFocusReason);
      for (int k = 0; k < 8 && !qobject_cast<QRadioButton*>(QApplication::focusWidget()); ++k)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), dialog.Item(other)) << select;
      // Ending the dialog with 1 lets DoModal return so the next setting can be tried.
      dialog.EndDialog(1);
    });
    dialog.DoModal();
  }
}

}  // namespace
