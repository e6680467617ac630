/*
 * Checks the string table: each reported parse problem becomes a test failure, every id must have
 * English and Japanese text, an unknown id loads as empty, and a forced language reads back.
 */
#include "platform/StringTable.h"

#include <gtest/gtest.h>

TEST(StringTable, EmbeddedFilesParseCleanly) {
  for (const std::string& problem : StringTable::Problems()) ADD_FAILURE() << problem;
}

TEST(StringTable, EveryIdHasBothLanguages) {
  for (int id : StringTable::Ids()) {
    EXPECT_TRUE(StringTable::Has(id, Language::English)) << "id " << id << " has no English text";
    EXPECT_TRUE(StringTable::Has(id, Language::Japanese)) << "id " << id << " has no Japanese text";
  }
}

TEST(StringTable, UnknownIdLoadsEmpty) { EXPECT_EQ(StringTable::Load(-12345), ""); }

TEST(StringTable, LanguageCanBeForced) {
  const Language before = StringTable::GetLanguage();
  StringTable::SetLanguage(Language::Japanese);
  EXPECT_EQ(StringTable::GetLanguage(), Language::Japanese);
  StringTable::SetLanguage(Language::English);
  EXPECT_EQ(StringTable::GetLanguage(), Language::English);
  // Restores the language that was in force so later tests are unaffected.
  StringTable::SetLanguage(before);
}
