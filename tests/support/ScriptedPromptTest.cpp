/*
 * Exercises ScriptedPrompt through the installed service: a four-step script answered in order and
 * recorded, a message box not in the script, a leftover expectation, and restoring the previous
 * service.
 */
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(ScriptedPrompt, AnswersTheScriptInOrderAndRecordsIt) {
  ScriptedPrompt prompt;
  prompt.ExpectMessage(605, MbResult::No).ExpectFileSave("/x/a.bkp").ExpectFileOpenCancel()
      .ExpectFolder("/x");
  EXPECT_EQ(ShowMessageText("replace?", 605, MbIcon::Warning, MbButtons::YesNo, MbResult::No),
            MbResult::No);
  std::string path;
  EXPECT_TRUE(GetPrompt()->FileSave(FileDialogSpec{{}, {}, "a.bkp", "bkp", {}}, &path));
  EXPECT_EQ(path, "/x/a.bkp");
  // The cancel entry is consumed here, so the folder picker that follows matches the next entry.
  EXPECT_FALSE(GetPrompt()->FileOpen(FileDialogSpec{}, &path));
  EXPECT_TRUE(GetPrompt()->BrowseFolder("pick", &path));
  EXPECT_EQ(path, "/x");
  const auto shown = prompt.ShownPrompts();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].message.icon, MbIcon::Warning);
  EXPECT_EQ(shown[0].message.defaultButton, MbResult::No);
  EXPECT_EQ(shown[1].file.fileName, "a.bkp");
  EXPECT_EQ(prompt.ShownMessageIds(), std::vector<int>{605});
  EXPECT_EQ(prompt.Pending(), 0u);
}

TEST(ScriptedPrompt, FailsOnAPromptNotInTheScript) {
  // With an empty script the box fails inside Take and gets Cancel despite its YesNo buttons; the
  // macro checks the failure text as a substring.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedPrompt prompt;
        EXPECT_EQ(ShowMessageText("other", 2, MbIcon::None, MbButtons::YesNo, MbResult::Yes),
                  MbResult::Cancel);
      },
      "Unexpected message box 2");
}

TEST(ScriptedPrompt, FailsOnExpectationsLeftOver) {
  // The failure comes from the destructor when the block ends, with the file-open expectation
  // still queued.
  EXPECT_NONFATAL_FAILURE({ ScriptedPrompt prompt; prompt.ExpectFileOpen("/a"); },
                          "never shown: file-open dialog");
}

TEST(ScriptedPrompt, PutsThePreviousServiceBack) {
  IPrompt* before = GetPrompt();
  {
    ScriptedPrompt prompt;
    EXPECT_EQ(GetPrompt(), &prompt);
  }
  EXPECT_EQ(GetPrompt(), before);
}
