/*
 * Tests the platform layer that stands in for the original file search and combo box: FileFind's
 * wildcard name matching and folder listing, and PlainComboList's insertion, search, selection and
 * sorted adding. Each test builds its own data, and the folder test uses a TempProgramFolder that
 * is removed afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileFind.h"
#include "platform/PlainComboList.h"
#include "tests/data_catalog/TempProgramFolder.h"

namespace {

TEST(FileFind, NamesMatchAsOnTheOriginalPlatform) {
  // "*" matches any run of characters, including none, and "?" matches exactly one. Case is
  // ignored, the whole name must match, and "*.*" matches names without a dot, such as "abc" or
  // "QAV_para(x".
  const struct {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"QAV_para(VMQ9_SV100).vmp", "*_para(*.*", true}, {"qav_PARA(x).VMP", "*_para(*.*", true},
      {"QAV_para(x", "*_para(*.*", true},               {"QAV_step(x).vms", "*_para(*.*", false},
      {"abc", "*.*", true},                             {"a.b.c", "*.c", true},
      {"abc", "a?c", true},                             {"ac", "a?c", false},
      {"abc", "*", true},                               {"", "*", true},
      {"abcd", "a*c", false},                           {"abcbc", "a*bc", true},
  };
  for (const auto& c : cases) EXPECT_EQ(FileFind::NameMatches(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(FileFind, FindsFilesAndTellsFoldersApart) {
  TempProgramFolder folder;
  TempProgramFolder::WriteText(folder.Path() + "b_para(1).vmp", "");
  TempProgramFolder::WriteText(folder.Path() + "a_PARA(2).bak", "");
  TempProgramFolder::WriteText(folder.Path() + "c_step(1).vms", "");
  std::filesystem::create_directory(folder.Path() + "d_para(3)");
  // The step file is excluded, while the .bak file and the d_para(3) folder are included. Results
  // come back sorted by name, with isDirectory marking the folder.
  const auto found = FileFind::Find(folder.Path() + "*_para(*.*");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].name, "a_PARA(2).bak");
  EXPECT_EQ(found[0].path, folder.Path() + "a_PARA(2).bak");
  EXPECT_FALSE(found[0].isDirectory);
  EXPECT_EQ(found[2].name, "d_para(3)");
  EXPECT_TRUE(found[2].isDirectory);
  EXPECT_TRUE(FileFind::Find(folder.Path() + "missing/*.*").empty());
}

TEST(PlainComboList, EntriesSelectionAndSearch) {
  PlainComboList list;
  for (const char* text : {"Unknown", "K", "k", "T(48)"}) list.InsertString(-1, text);
  // Inserting at 1 shifts the later entries up. FindStringExact ignores case and needs the whole
  // text; it starts after the given index, wraps around to the start, and -1 searches from the
  // beginning.
  EXPECT_EQ(list.InsertString(1, "A"), 1);
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"Unknown", "A", "K", "k", "T(48)"}));
  EXPECT_EQ(list.FindStringExact(-1, "k"), 2);
  EXPECT_EQ(list.FindStringExact(2, "K"), 3);
  EXPECT_EQ(list.FindStringExact(3, "K"), 2);   // wraps around
  EXPECT_EQ(list.FindStringExact(0, "unknown"), 0);
  EXPECT_EQ(list.FindStringExact(0, "Unk"), -1);
  // Deleting an entry before the selection moves the selection down with its entry, 4 to 3.
  // Selecting past the end returns -1 and clears both the selection and the window text, and
  // deleting past the end is ignored.
  EXPECT_EQ(list.SetCurSel(4), 4);
  list.DeleteString(0);
  EXPECT_EQ(list.GetCurSel(), 3);
  EXPECT_EQ(list.GetWindowText(), "T(48)");
  EXPECT_EQ(list.SetCurSel(9), -1);
  EXPECT_EQ(list.GetWindowText(), "");
  EXPECT_EQ(list.GetLBText(-1), "");
  list.DeleteString(7);
  EXPECT_EQ(list.GetCount(), 4);
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.FindStringExact(-1, "A"), -1);
}

TEST(PlainComboList, SortedListAddsInTextOrder) {
  PlainComboList list(true);
  std::vector<int> at;
  // The sorted list compares as text, so "10.00" sorts before "4.00", and AddString returns the
  // index at which the entry landed.
  for (const char* text : {"4.10", "4.00", "10.00", "4.05", "-"}) at.push_back(list.AddString(text));
  EXPECT_EQ(at, (std::vector<int>{0, 0, 0, 2, 0}));
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"-", "10.00", "4.00", "4.05", "4.10"}));
}

}  // namespace
