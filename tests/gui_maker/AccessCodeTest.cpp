// The access-code dialog in front of the maker setup.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "shell/CDlgPwd.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

QLineEdit* Field(DialogBase& dialog) { return dialog.ItemAs<QLineEdit>(CDlgPwd::kIdCode); }

// Runs the dialog modally; `drive` acts on it once it is up.
int RunPassword(const std::function<void(CDlgPwd&)>& drive) {
  CDlgPwd dialog;
  // drive is registered to run once the modal dialog is up, and the function returns the code that
  // DoModal ends with.
  OnNextModal([&](QWidget*) { drive(dialog); });
  return dialog.DoModal();
}

TEST(AccessCode, TextsMaskedFieldAndDefaultButton) {
  CDlgPwd dialog;
  OnNextModal([&](QWidget*) {
    EXPECT_EQ(dialog.GetWindowText(), "Password");
    EXPECT_EQ(dialog.GetItemText(CDlgPwd::kIdLabel), "Password");
    EXPECT_EQ(dialog.GetItemText(CDlgPwd::kIdOkButton), "OK");
    EXPECT_EQ(dialog.GetItemText(CDlgPwd::kIdCancelButton), "Cancel");
    EXPECT_EQ(Field(dialog)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.ItemAs<QPushButton>(CDlgPwd::kIdOkButton)->isDefault());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // a fixed size
    // reject ends the dialog with 2, the same code that Escape and Cancel give below.
    dialog.reject();
  });
  EXPECT_EQ(dialog.DoModal(), 2);
}

TEST(AccessCode, OnlyTheExactFourDigitsAreAccepted) {
  // The refused codes cover a space or tab around the code, too few or too many digits, other
  // digits, an empty text and full-width digits. Only the exact four ASCII digits pass.
  const char* const refused[] = {"9959 ", " 9959", "995", "99599", "9958", "1234", "", "9959\t", "９９５９"};
  ScriptedPrompt prompt;
  // One warning is expected for each refused code.
  for (size_t i = 0; i < std::size(refused); ++i) prompt.ExpectMessage(1750);
  const int result = RunPassword([&](CDlgPwd& dialog) {
    for (const char* code : refused) {
      Field(dialog)->setText(QString::fromUtf8(code));
      QTest::mouseClick(dialog.ItemAs<QPushButton>(CDlgPwd::kIdOkButton), Qt::LeftButton);
      EXPECT_TRUE(dialog.isVisible()) << code;
      // The wrong text stays, selected, with the focus.
      Pump(20);
      EXPECT_EQ(Field(dialog)->text(), QString::fromUtf8(code));
      EXPECT_EQ(Field(dialog)->selectedText(), QString::fromUtf8(code));
      EXPECT_EQ(dialog.focusWidget(), Field(dialog)) << code;
    }
    Field(dialog)->setText("9959");
    QTest::mouseClick(dialog.ItemAs<QPushButton>(CDlgPwd::kIdOkButton), Qt::LeftButton);
  });
  // The accepted code ends the dialog with 1.
  EXPECT_EQ(result, 1);
  const auto shown = prompt.ShownPrompts();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].message.icon, MbIcon::Warning);
  EXPECT_EQ(shown[0].message.text, "The password is incorrect.\nPlease try again.");
}

TEST(AccessCode, EnterChecksAndTypingReplacesTheRefusedCode) {
  ScriptedPrompt prompt;
  prompt.ExpectMessage(1750);
  const int result = RunPassword([&](CDlgPwd& dialog) {
    QTest::keyClicks(Field(dialog), "1234");
    // Return runs the same check as the OK button, and a wrong code keeps the dialog open.
    QTest::keyClick(Field(dialog), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    Pump(20);
    QTest::keyClicks(Field(dialog), "9959");  // replaces the selected text
    EXPECT_EQ(Field(dialog)->text(), "9959");
    // Key_Enter, the keypad key, is accepted as well as Return.
    QTest::keyClick(Field(dialog), Qt::Key_Enter);
  });
  EXPECT_EQ(result, 1);
}

TEST(AccessCode, EscapeAndCancelEndWithTwo) {
  ScriptedPrompt prompt;  // no message at all
  EXPECT_EQ(RunPassword([](CDlgPwd& dialog) {
              QTest::keyClicks(Field(dialog), "9959");
              // Escape ends with 2 even after the accepted code has been typed, and no message is
              // shown.
              QTest::keyClick(Field(dialog), Qt::Key_Escape);
            }),
            2);
  EXPECT_EQ(RunPassword([](CDlgPwd& dialog) {
              QTest::keyClicks(Field(dialog), "9959");
              QTest::mouseClick(dialog.ItemAs<QPushButton>(CDlgPwd::kIdCancelButton), Qt::LeftButton);
            }),
            2);
  // Closing the window also ends with 2.
  EXPECT_EQ(RunPassword([](CDlgPwd& dialog) { dialog.close(); }), 2);
}

}  // namespace
