/*
 * Tests the CDfnSeries text functions that build, search and split model names: wildcard
 * comparison, filling a combo list with the models of a catalogue row, finding models by pattern
 * together with their series and size, and stripping the stroke from a model. The helpers Product,
 * Fill and Find turn combo-list output into plain string vectors, so expectations can be written
 * either as cartesian products or as literal lists. The ModelText fixture sets the string table to
 * English before each of its tests; the WildcardCompare and StripStroke tests do not use the
 * fixture.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/CDfnSeries.h"
#include "platform/PlainComboList.h"
#include "platform/StringTable.h"

namespace {

class ModelText : public ::testing::Test {
 protected:
  void SetUp() override { StringTable::SetLanguage(Language::English); }
};

TEST(WildcardCompare, MatchesAsTheCatalogueSearchDoes) {
  // Per the table, 0 means a match and 1 a mismatch. An empty text matches every pattern, and a
  // text used up before a trailing "*X" still matches. Letter case counts, and "?" does not stand
  // for any character: QAVT16?A* fails against QAVT16RA-100.
  const struct {
    const char* text;
    const char* pattern;
    int result;
  } cases[] = {
      {"QAKD10K2-16", "QAKD*", 0},        {"QAKD10K2-16", "*-16", 0},       {"QAKD10K2-16", "QAKD10*-16", 0},
      {"QAKD10K2-16", "*K2*", 0},         {"QAKD10K2-16", "QAKD10K2-16", 0}, {"QAKD10K2-16", "QAKD10K2-16*X", 0},
      {"QAKD10K2-16", "QAKD", 1},         {"QAKD10K2-16", "QAKD10K2-1", 1},  {"QAKD10K2-16", "*-1", 1},
      {"QAKD10K2-16", "qakd*", 1},        {"QAKD10K2-16", "", 1},            {"QAKD10K2-16", "*", 0},
      {"QAKD10K2-16", "**", 0},           {"QAKD10K2-16", "*Z*", 1},         {"QAKD10K2-16", "QAKD*K2*6", 0},
      {"", "QAKD", 0},                    {"", "", 0},                       {"", "*", 0},
      {"AAB", "AB", 1},                   {"ABC", "AB", 1},                  {"ABAB", "*AB", 0},
      {"AB", "*ABC", 1},                  {"AB", "AB*", 0},                  {"QAVT16RA-100", "QAVT16?A*", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CDfnSeries::WildcardCompare(c.text, c.pattern), c.result) << '"' << c.text << "\" vs \"" << c.pattern << '"';
}

std::vector<std::string> Product(const std::vector<std::vector<std::string>>& parts) {
  // Starting from one empty string, each part multiplies the list, and the last part varies
  // fastest: {{a,b},{1,2}} gives a1, a2, b1, b2. An empty parts list gives {""}, and any empty
  // choice list gives an empty result.
  std::vector<std::string> texts{""};
  for (const auto& choices : parts) {
    std::vector<std::string> next;
    for (const std::string& head : texts)
      for (const std::string& choice : choices) next.push_back(head + choice);
    texts = next;
  }
  return texts;
}

std::vector<std::string> Fill(int row, int mounting, int lead, int stroke) {
  PlainComboList box;
  // The leftover entry must be gone afterwards, since no expected list contains it, so every Fill
  // also checks that FillModelCombo clears the box first.
  box.InsertString(-1, "left over");
  CDfnSeries::FillModelCombo(box, row, mounting, lead, stroke);
  // After filling, the first entry must be selected, or nothing (-1) when the box is empty.
  EXPECT_EQ(box.GetCurSel(), box.GetCount() > 0 ? 0 : -1);
  return box.Entries();
}

TEST_F(ModelText, FillModelComboNestsSeriesOutermostAndStrokeInnermost) {
  const std::vector<std::string> row3 = Fill(3, 0, 0, 0);
  // Row 3 crosses 2 series, 3 mountings, 2 leads and 10 strokes, giving 2*3*2*10 = 120 entries.
  // The series varies slowest and the stroke fastest, so the first entry is QAVT16A-50 and the
  // last is QAVTW16LB-500.
  ASSERT_EQ(row3.size(), 120u);
  EXPECT_EQ(row3, Product({{"QAVT16", "QAVTW16"}, {"", "R", "L"}, {"A", "B"},
                           {"-50", "-100", "-150", "-200", "-250", "-300", "-350", "-400", "-450", "-500"}}));
  EXPECT_EQ(row3.front(), "QAVT16A-50");
  EXPECT_EQ(row3.back(), "QAVTW16LB-500");

  const std::vector<std::string> qag = Fill(45, 0, 0, 0);
  const std::vector<std::string> strokes = {"-100", "-200", "-300", "-400", "-500",
                                            "-600", "-700", "-800", "-900", "-1000"};
  std::vector<std::string> expected = Product({{"QAG25"}, {"LT", "MT"}, strokes});
  // Row 45 lists its models twice: first the plain ones, then the same sequence again with -X3
  // appended after the stroke.
  for (const std::string& text : Product({{"QAG25"}, {"LT", "MT"}, strokes})) expected.push_back(text + "-X3");
  EXPECT_EQ(qag, expected);

  // The stroke choices of row 60 come in the catalogue's order, with the empty stroke second; they
  // are not sorted.
  EXPECT_EQ(Fill(60, 0, 0, 0), Product({{"QAB10", "QABW10"}, {"J", "K"}, {"-1", "", "-2", "-3"}}));
  EXPECT_EQ(Fill(73, 0, 0, 0).front(), "QAOC16MA-30");
  EXPECT_EQ(Fill(73, 0, 0, 0).size(), 2u * 2 * 3 * 5);
}

TEST_F(ModelText, FillModelComboTakesSingleChoices) {
  // A nonzero argument picks one choice, counting from 1, while 0 keeps all of them: mounting 2 of
  // {"", R, L} is R, lead 1 is A and stroke 2 is -100. The series is not narrowed, so both series
  // remain.
  EXPECT_EQ(Fill(3, 2, 1, 2), (std::vector<std::string>{"QAVT16RA-100", "QAVTW16RA-100"}));
  EXPECT_EQ(Fill(60, 1, 2, 2), (std::vector<std::string>{"QAB10K", "QABW10K"}));  // "310 Degree"
  EXPECT_EQ(Fill(73, 2, 3, 1), (std::vector<std::string>{"QAOC16MDC-30", "QAOC16LDC-30"}));
  // A choice number past the end of its list gives an empty box, and so does row 77 with every
  // choice kept.
  EXPECT_EQ(Fill(7, 5, 0, 0), std::vector<std::string>{});  // past the end of the list
  EXPECT_EQ(Fill(77, 0, 0, 0), std::vector<std::string>{});
  // MakeBaseModel counts its series argument from 0: 1 gives row 3's second series, and 2, past
  // both series, gives an empty text.
  EXPECT_EQ(CDfnSeries::MakeBaseModel(3, 1, 0), "QAVTW16");
  EXPECT_EQ(CDfnSeries::MakeBaseModel(3, 2, 0), "");
}

struct Found {
  int index;
  std::vector<std::string> models, series, sizes;
};

Found Find(const std::string& pattern) {
  PlainComboList models, series, sizes;
  // FindModels returns the entry it selected; the check compares that against the models box
  // before copying all three boxes, whose entries run in parallel.
  const int index = CDfnSeries::FindModels(models, series, sizes, pattern);
  EXPECT_EQ(models.GetCurSel(), index);
  return {index, models.Entries(), series.Entries(), sizes.Entries()};
}

TEST_F(ModelText, FindModelsListsMatchesWithTheirSeriesAndSize) {
  // A pattern that matches nothing leaves a single "-" model with empty series and size lists, and
  // matching is case-sensitive. The returned index is not always 0: QAB10J* selects the plain
  // QAB10J at index 1.
  const struct {
    const char* pattern;
    int index;
    std::vector<std::string> models, series, sizes;
  } cases[] = {
      {"QAKD10*", 0, {"QAKD10K2-16", "QAKD10K2-32"}, {"QAKD", "QAKD"}, {"10", "10"}},
      {"QAKD10K2-32*", 0, {"QAKD10K2-32"}, {"QAKD"}, {"10"}},
      {"qakd*", 0, {"-"}, {}, {}},
      {"QAB10J*", 1, {"QAB10J-1", "QAB10J", "QAB10J-2", "QAB10J-3"}, {"QAB", "QAB", "QAB", "QAB"}, {"10", "10", "10", "10"}},
      {"QATW8*-50", 0, {"QATW8LJ-50", "QATW8LK-50", "QATW8RJ-50", "QATW8RK-50", "QATW8DJ-50", "QATW8DK-50"},
       std::vector<std::string>(6, "QATW"), std::vector<std::string>(6, "8")},
  };
  for (const auto& c : cases) {
    const Found found = Find(c.pattern);
    EXPECT_EQ(found.index, c.index) << c.pattern;
    EXPECT_EQ(found.models, c.models) << c.pattern;
    EXPECT_EQ(found.series, c.series) << c.pattern;
    EXPECT_EQ(found.sizes, c.sizes) << c.pattern;
  }
}

TEST_F(ModelText, FindModelsCoversTheWholeCatalogue) {
  // "*" matches the whole catalogue: 3021 distinct names, the longest 15 characters long.
  const Found all = Find("*");
  EXPECT_EQ(std::set<std::string>(all.models.begin(), all.models.end()).size(), 3021u);
  ASSERT_EQ(all.series.size(), all.models.size());
  ASSERT_EQ(all.sizes.size(), all.models.size());
  // rfind at position 0 can only match at the start, so a result of 0 means series plus size is a
  // prefix, e.g. QAKD + 10 for QAKD10K2-16.
  for (size_t k = 0; k < all.models.size(); ++k)
    EXPECT_EQ(all.models[k].rfind(all.series[k] + all.sizes[k], 0), 0u) << all.models[k];
  size_t longest = 0;
  for (const std::string& model : all.models) longest = std::max(longest, model.size());
  EXPECT_EQ(longest, 15u);
  EXPECT_EQ(all.models.front(), "QAVM16T-300");
}

TEST(StripStroke, KeepsTheOptionAndDropsTheStroke) {
  // StripStroke removes a dash-and-number stroke but keeps a later option such as -X3, and
  // GetStroke returns that number, or 0 when there is none. A leading dash is kept although its
  // number is still read, while -L5 is removed and gives a stroke of 5.
  const struct {
    const char* model;
    const char* stripped;
    int stroke;
  } cases[] = {
      {"QAVT16RA-100", "QAVT16RA", 100}, {"QAG25LT-100-X3", "QAG25LT-X3", 100}, {"QAB10J", "QAB10J", 0},
      {"QAB10J-1", "QAB10J", 1},         {"QAKD10K2-16", "QAKD10K2", 16},      {"-", "-", 0},
      {"-100", "-100", 100},             {"QAO40LC-500", "QAO40LC", 500},     {"", "", 0},
      {"QAOC16LDC-30", "QAOC16LDC", 30}, {"QAV-X3", "QAV-X3", 0},             {"QAB-L5", "QAB", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CDfnSeries::StripStroke(c.model), c.stripped) << c.model;
    EXPECT_EQ(CDfnSeries::GetStroke(c.model), c.stroke) << c.model;
  }
  // The combo-list overloads work on the text of the current selection.
  PlainComboList box;
  box.InsertString(-1, "QAG25LT-100-X3");
  box.SetCurSel(0);
  EXPECT_EQ(CDfnSeries::StripStroke(box), "QAG25LT-X3");
  EXPECT_EQ(CDfnSeries::GetStroke(box), 100);
}

}  // namespace
