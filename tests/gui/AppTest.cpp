// Start-up and platform services: the single instance, message box titles,
// combo lists and the string table's completeness.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QTranslator>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "platform/DialogBase.h"
#include "platform/DialogTemplates.h"
#include "platform/LoginSession.h"
#include "platform/ProgramName.h"
#include "platform/QtApplication.h"
#include "platform/QtComboList.h"
#include "platform/QtPrompt.h"
#include "platform/SingleInstanceLock.h"
#include "shell/CDlgMain.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// The program file copied under a name of its own, so that the test owns
// its lock whatever else runs for this user.
class ProgramCopy {
 public:
  ProgramCopy() : name_("vmq-data-writer-test-" + std::to_string(::getpid())) {
    std::filesystem::copy_file(VMQ_PROGRAM_FILE, folder_.Path() / name_);
  }
  const std::string& Name() const { return name_; }
  QString File() const { return QString::fromStdString((folder_.Path() / name_).string()); }

 private:
  TempProgramFolder folder_;
  std::string name_;
};

// The environment a copy is started with, on a display of the test's choice.
QProcessEnvironment OnDisplay(const QString& display) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.remove("WAYLAND_DISPLAY");
  env.insert("DISPLAY", display);
  return env;
}

std::string SessionOf(const QProcessEnvironment& env) {
  return LoginSession([&](const char* name) { return env.value(name).toStdString(); });
}

// True when some process has bound the abstract socket named `key`.
bool SocketBound(const std::string& key) {
  std::ifstream table("/proc/net/unix");
  std::string line;
  while (std::getline(table, line))
    if (line.size() > key.size() && line.compare(line.size() - key.size() - 1, std::string::npos, "@" + key) == 0)
      return true;
  return false;
}

TEST(AppTest, SecondInstanceEndsAtOnceAndSilentlyWhateverItsEnvironment) {
  ProgramCopy copy;
  SingleInstanceLock first(copy.Name());
  ASSERT_TRUE(first.Acquired());
  SingleInstanceLock again(copy.Name());
  EXPECT_FALSE(again.Acquired());
  EXPECT_TRUE(again.HeldElsewhere());
  SingleInstanceLock other(copy.Name() + "-other");  // another program file's name runs
  EXPECT_TRUE(other.Acquired());

  // Within one login session, the rest of the environment plays no part in
  // the lock: a copy started with this process's environment, and copies on
  // one display with folders or a session id of their own, all end.
  SingleInstanceLock onDisplay(copy.Name(), SessionOf(OnDisplay(":40")));
  ASSERT_TRUE(onDisplay.Acquired());
  TempProgramFolder elsewhere;
  const QString folder = QString::fromStdString(elsewhere.Path().string());
  const std::vector<std::vector<std::pair<QString, QString>>> environments = {
      {},
      {{"DISPLAY", ":40"}},
      {{"DISPLAY", ":40"}, {"XDG_RUNTIME_DIR", folder}},
      {{"DISPLAY", ":40"}, {"TMPDIR", folder}, {"XDG_RUNTIME_DIR", ""}},
      {{"DISPLAY", ":40"}, {"HOME", folder}},
      {{"DISPLAY", ":40"}, {"XDG_SESSION_ID", "another"}}};
  for (const auto& changes : environments) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!changes.empty()) env = OnDisplay(":40");
    for (const auto& [key, value] : changes) env.insert(key, value);
    program.setProcessEnvironment(env);
    program.start(copy.File(), {});
    ASSERT_TRUE(program.waitForFinished(15000)) << changes.size();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
  }
}

TEST(AppTest, LoginSessionIsTheDisplayElseTheDesktopsSessionId) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::string session;
  };
  const Case cases[] = {
      {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}, {"XDG_SESSION_ID", "3"}}, "wayland/wayland-1"},
      {{{"DISPLAY", ":0"}, {"XDG_SESSION_ID", "3"}}, "x11/:0"},
      {{{"DISPLAY", ":0.1"}}, "x11/:0"},
      {{{"DISPLAY", ":12"}}, "x11/:12"},
      {{{"DISPLAY", "localhost:10.0"}}, "x11/localhost:10"},
      {{{"DISPLAY", "host.example:1.0"}}, "x11/host.example:1"},
      {{{"XDG_SESSION_ID", "c2"}, {"HOME", "/tmp"}}, "session/c2"},
      {{{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}, {"TMPDIR", "/tmp"}}, ""},
  };
  for (const Case& c : cases) {
    const std::string session = LoginSession([&](const char* name) {
      const auto it = c.env.find(name);
      return it == c.env.end() ? std::string() : it->second;
    });
    EXPECT_EQ(session, c.session) << c.session;
  }
}

// One copy per login session: another display is another session, and a
// copy there runs beside the first; the same display, named with its screen,
// is the same session and the copy ends at once.
TEST(AppTest, ACopyOnAnotherDisplayRunsBesideTheFirst) {
  ProgramCopy copy;
  SingleInstanceLock first(copy.Name(), SessionOf(OnDisplay(":41")));
  ASSERT_TRUE(first.Acquired());

  QProcess same;
  same.setProcessEnvironment(OnDisplay(":41.0"));
  same.start(copy.File(), {});
  ASSERT_TRUE(same.waitForFinished(15000));
  EXPECT_EQ(same.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(same.exitCode(), 0);
  EXPECT_TRUE(same.readAllStandardOutput().isEmpty());

  const QProcessEnvironment another = OnDisplay(":42");
  const std::string key = SingleInstanceLock::KeyFor(copy.Name(), SessionOf(another));
  ASSERT_FALSE(SocketBound(key));
  QProcess other;
  other.setProcessEnvironment(another);
  other.start(copy.File(), {});
  ASSERT_TRUE(other.waitForStarted(15000));
  // It takes the lock of its own display and keeps running (its terms dialog waits).
  EXPECT_TRUE(WaitUntil([&] { return SocketBound(key) || other.state() == QProcess::NotRunning; }, 15000));
  EXPECT_TRUE(SocketBound(key));
  EXPECT_EQ(other.state(), QProcess::Running);
  other.kill();
  other.waitForFinished(15000);
}

TEST(AppTest, MessageBoxesCarryTheProgramNameAsTitle) {
  EXPECT_EQ(ProgramName(), "test_gui");
  QtPrompt prompt;
  SetPrompt(&prompt);
  QString title;
  QString text;
  bool cancelIsDefault = false;
  OnNextModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    cancelIsDefault = static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::Cancel);
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(ShowMessage(1904, MbIcon::Warning, MbButtons::OkCancel, MbResult::Cancel), MbResult::Ok);
  EXPECT_EQ(title, "test_gui");
  EXPECT_EQ(text, "Can not use by this controller.");
  EXPECT_TRUE(cancelIsDefault);
  SetPrompt(nullptr);
}

// On Japanese screens the window system's own texts are Japanese too: the
// buttons of a question are not left in English.
TEST(AppTest, JapaneseMessageBoxesHaveJapaneseButtons) {
  EXPECT_EQ(LoadWindowSystemTranslation(Language::English), nullptr);
  const std::unique_ptr<QTranslator> japanese = LoadWindowSystemTranslation(Language::Japanese);
  ASSERT_NE(japanese, nullptr) << "Qt's Japanese translation is missing: run scripts/install-deps.sh";
  QApplication::installTranslator(japanese.get());
  StringTable::SetLanguage(Language::Japanese);
  QtPrompt prompt;
  SetPrompt(&prompt);
  QString yes;
  QString no;
  OnNextModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    yes = box->button(QMessageBox::Yes)->text();
    no = box->button(QMessageBox::No)->text();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(ShowMessage(1705, MbIcon::Question, MbButtons::YesNo, MbResult::No), MbResult::No);
  SetPrompt(nullptr);
  StringTable::SetLanguage(Language::English);
  QApplication::removeTranslator(japanese.get());
  EXPECT_EQ(yes, QString::fromUtf8("\u306f\u3044(&Y)"));          // hai
  EXPECT_EQ(no, QString::fromUtf8("\u3044\u3044\u3048(&N)"));    // iie
}

// A box with a short text is still wide enough for the program name in its
// title bar beside the frame's icon and buttons.
TEST(AppTest, AShortMessageLeavesTheTitleWhole) {
  QMessageBox box(QMessageBox::Information, "vmq-data-writer-on-the-bench", "Completed", QMessageBox::Ok);
  KeepTitleWhole(box);
  box.show();
  QFont bold = box.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  EXPECT_GE(box.width(), metrics.horizontalAdvance(box.windowTitle()) + 6 * metrics.height());
}

// A window the operator can neither resize nor maximise; minimise only when asked.
void ExpectFixedFrame(QWidget* w, bool minimise, const std::string& what) {
  EXPECT_EQ(w->minimumSize(), w->maximumSize()) << what;
  EXPECT_EQ(w->size(), w->minimumSize()) << what;
  const Qt::WindowFlags flags = w->windowFlags();
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << what;
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << what;
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << what;
  EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), minimise) << what;
}

TEST(AppTest, EveryDialogWindowHasAFixedSizeAndOnlyTheTitleBarButtonsItNeeds) {
  // Every template compiled in, as a window of its own, as a modal run shows it.
  int templates = 0;
  for (int id = 100; id < 1000; ++id) {
    QWidget probe;
    if (!SetupDialogTemplate(id, &probe)) continue;
    ++templates;
    DialogBase dialog(id);
    OnNextModal([&](QWidget* w) {
      ExpectFixedFrame(w, false, "template " + std::to_string(id));
      const QSize before = w->size();
      w->resize(before * 2);  // the operator cannot make it larger
      EXPECT_EQ(w->size(), before);
      static_cast<DialogBase*>(w)->EndDialog(1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
  }
  EXPECT_GE(templates, 8);

  // The main window may be minimised, never maximised.
  {
    TempProgramFolder folder;
    CDlgMain main;
    main.InitTabs();
    main.show();
    ExpectFixedFrame(&main, true, "main window");
  }

  // The message boxes.
  QtPrompt prompt;
  SetPrompt(&prompt);
  OnNextModal([&](QWidget* w) {
    ExpectFixedFrame(w, false, "message box");
    qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
  });
  ShowMessage(1904, MbIcon::Warning);
  SetPrompt(nullptr);
}

TEST(AppTest, SaveDialogReplacesWithoutAskingAndAddsTheExtension) {
  TempProgramFolder folder;
  const std::string existing = (folder.Path() / "BackupFile.bkp").string();
  { std::ofstream(existing) << "old"; }
  QtPrompt prompt;
  struct Case {
    const char* typed;
    std::string expected;
  };
  const Case cases[] = {{"BackupFile.bkp", existing}, {"Other", (folder.Path() / "Other.bkp").string()}};
  for (const Case& c : cases) {
    int modals = 0;
    OnNextModal([&](QWidget* w) {
      ++modals;
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      // Typed into the name field: selectFile leaves the field as it is
      // while the field has the focus.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromUtf8(c.typed));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    std::string path;
    FileDialogSpec spec;
    spec.folder = folder.Path().string();
    spec.defaultExtension = "bkp";
    spec.filter = "Backup file (*.bkp)";
    EXPECT_TRUE(prompt.FileSave(spec, &path));
    EXPECT_EQ(path, c.expected);
    EXPECT_EQ(modals, 1);  // no question of its own before replacing
  }
}

TEST(AppTest, ComboListOperations) {
  QComboBox box;
  QtComboList list(&box);
  for (const char* t : {"COM3", "com1", "COM10"}) list.AddString(t);
  EXPECT_EQ(list.FindStringExact(-1, "COM1"), 1);
  EXPECT_EQ(list.FindStringExact(1, "com1"), 1);  // wraps around to itself
  EXPECT_EQ(list.FindStringExact(0, "COM9"), -1);
  EXPECT_EQ(list.InsertString(0, "-"), 0);
  EXPECT_EQ(list.SetCurSel(2), 2);
  EXPECT_EQ(list.GetWindowText(), "com1");
  EXPECT_EQ(list.SetCurSel(9), -1);
  list.DeleteString(0);
  EXPECT_EQ(list.GetCount(), 3);

  QComboBox sortedBox;
  sortedBox.setProperty("sorted", true);
  QtComboList sorted(&sortedBox);
  for (const char* t : {"3.00", "1.00", "2.50"}) sorted.AddString(t);
  EXPECT_EQ(sorted.GetLBText(0), "1.00");
  EXPECT_EQ(sorted.GetLBText(2), "3.00");
}

// Every string id the program's screens and messages load.
constexpr int kUsedIds[] = {
    // shell
    105, 107, 108, 109, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214,
    300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 314, 315, 316, 317, 318, 319,
    400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 620, 621, 622, 623,
    650, 651, 652, 653, 654, 655, 656, 657, 658, 659, 660, 1704, 1705, 1706, 1707, 1708, 1750, 1800, 1801,
    // operations
    500, 501, 502, 503, 505, 506, 507, 508, 600, 601, 602, 603, 604, 605, 610, 611, 801, 802, 803, 900,
    1101, 1102, 1109, 1202, 1302, 1303, 1307, 1401, 1503, 1504, 1505, 1509, 1510, 1712, 1900, 1903, 1904,
    // communication setup
    110, 111, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 1104, 1105, 1106, 1107, 1110, 1500,
    // catalogue
    2000, 2001, 2010, 2030, 2200, 2207, 2318, 2323, 2400, 2451, 2452, 2455,
};

TEST(AppTest, EveryUsedStringIdExistsInBothLanguages) {
  for (int id : kUsedIds) {
    EXPECT_TRUE(StringTable::Has(id, Language::English)) << id;
    EXPECT_TRUE(StringTable::Has(id, Language::Japanese)) << id;
    EXPECT_FALSE(StringTable::Load(id, Language::Japanese).empty()) << id;
  }
  EXPECT_TRUE(StringTable::Problems().empty());
  // Texts kept word for word.
  EXPECT_EQ(StringTable::Load(1202, Language::English),
            "It is not possible to communicate with the controller.\nConfirm the following.\n  (1)The power supply "
            "was turned on to the controller.\n  (2)Communication cable (QAN-Y* or VMQ-Y*) was used.");
  EXPECT_EQ(StringTable::Load(407, Language::English).back(), ' ');
}

// The Japanese texts name the controller one way.
TEST(AppTest, JapaneseTextsNameTheControllerOneWay) {
  const std::string controller = "コントローラ";
  for (int id : StringTable::Ids()) {
    const std::string text = StringTable::Load(id, Language::Japanese);
    for (size_t at = text.find(controller); at != std::string::npos; at = text.find(controller, at + 1))
      EXPECT_NE(text.compare(at + controller.size(), 3, "ー"), 0) << id;
  }
}

}  // namespace
