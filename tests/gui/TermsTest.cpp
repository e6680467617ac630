// The terms dialog: its answers and keys.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "shell/CDlgAgree.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// Runs the dialog, acts once it is up, and returns its result.
int RunTerms(const std::function<void(CDlgAgree&)>& act) {
  // The watcher is registered before DoModal, because DoModal blocks; act runs once the dialog is
  // visible.
  CDlgAgree dialog(nullptr);
  OnNextModal([&](QWidget*) { act(dialog); });
  return dialog.DoModal();
}

QPushButton* Button(CDlgAgree& d, int id) { return d.ItemAs<QPushButton>(id); }

TEST(TermsTest, AnswersByTable) {
  struct Case {
    const char* what;
    std::function<void(CDlgAgree&)> act;
    int result;
  };
  const Case cases[] = {
      {"Agree", [](CDlgAgree& d) { QTest::mouseClick(Button(d, CDlgAgree::kIdAgree), Qt::LeftButton); }, 1},
      {"Disagree", [](CDlgAgree& d) { QTest::mouseClick(Button(d, CDlgAgree::kIdDisagree), Qt::LeftButton); }, 2},
      {"Escape", [](CDlgAgree& d) { QTest::keyClick(d.Item(CDlgAgree::kIdText), Qt::Key_Escape); }, 2},
      {"close box", [](CDlgAgree& d) { d.close(); }, 2},
  };
  // Agree ends with 1; Disagree, Escape and the close box each end with 2.
  for (const Case& c : cases) EXPECT_EQ(RunTerms(c.act), c.result) << c.what;
}

TEST(TermsTest, EnterDoesNothing) {
  const int result = RunTerms([](CDlgAgree& d) {
    // Return and Enter on either button, or in the text, must leave the dialog open; the Agree
    // click that follows then gives 1, showing that the keys ended nothing.
    QTest::keyClick(Button(d, CDlgAgree::kIdDisagree), Qt::Key_Return);  // the default button
    QTest::keyClick(Button(d, CDlgAgree::kIdAgree), Qt::Key_Enter);
    QTest::keyClick(d.Item(CDlgAgree::kIdText), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    QTest::mouseClick(Button(d, CDlgAgree::kIdAgree), Qt::LeftButton);
  });
  EXPECT_EQ(result, 1);
}

TEST(TermsTest, TextsInBothLanguages) {
  for (Language language : {Language::English, Language::Japanese}) {
    StringTable::SetLanguage(language);
    CDlgAgree dialog(nullptr);
    // reject() lets DoModal return, and the texts are read from the dialog after it has closed.
    OnNextModal([&](QWidget*) { dialog.reject(); });
    dialog.DoModal();
    EXPECT_EQ(dialog.GetWindowText(), StringTable::Load(105, language));
    EXPECT_EQ(dialog.GetItemText(CDlgAgree::kIdAgree), StringTable::Load(108, language));
    EXPECT_EQ(dialog.GetItemText(CDlgAgree::kIdDisagree), StringTable::Load(109, language));
    EXPECT_EQ(dialog.GetItemText(CDlgAgree::kIdText), StringTable::Load(107, language));
    EXPECT_TRUE(dialog.ItemAs<QPlainTextEdit>(CDlgAgree::kIdText)->isReadOnly());
  }
  // The language is global, so it is set back to English for the tests that follow.
  StringTable::SetLanguage(Language::English);
}

TEST(TermsTest, ControlsShowTextsOfTheDataFilesCodePage) {
  CDlgAgree dialog(nullptr);
  const std::string cp932 = "\x83\x65\x83\x58\x83\x67";  // "テスト" in Shift-JIS
  // SetItemTextMb converts the bytes from the data files' code page into the text shown, and
  // GetItemTextMb gives back the same bytes.
  dialog.SetItemTextMb(CDlgAgree::kIdAgree, cp932);
  EXPECT_EQ(dialog.GetItemText(CDlgAgree::kIdAgree), "テスト");
  EXPECT_EQ(dialog.GetItemTextMb(CDlgAgree::kIdAgree), cp932);
}

}  // namespace
