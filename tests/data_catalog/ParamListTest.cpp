/*
 * Tests CDfnSeries::ListParamFiles, which fills a sorted versions list and a parallel columns list
 * from the parameter files in a family's data folder; IsSvCompatible and SvTextToCode are tested
 * as well. The fixture creates System/Data/VMQ9_QAV/ under a TempProgramFolder and writes
 * CCode-encoded files whose header names kModel in a chosen column. List pre-fills both boxes and
 * returns their entries, so every case shows what a call leaves behind. Versions appear as "x.yy"
 * texts and columns as decimal texts, and a lone "-" means nothing qualified.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/CBparamRw.h"
#include "data/CCode.h"
#include "data/CFileCmn.h"
#include "data/CDfnSeries.h"
#include "platform/PlainComboList.h"
#include "tests/data_catalog/TempProgramFolder.h"

namespace {

constexpr const char* kModel = "QAVT16RA";

// A data folder of the QAV family with scrambled referred parameter files.
class ParamList : public ::testing::Test {
 protected:
  // folder is declared before data, so it is constructed first; the program folder is therefore
  // set before data takes its path from it.
  ParamList() : data(folder.Path() + "System/Data/VMQ9_QAV/") { std::filesystem::create_directories(data); }

  // A referred file whose header names kModel in `column` (-1: not at all).
  void AddFile(const std::string& name, int column) {
    std::string header;
    // Twenty names M0 to M19, with the one at column replaced by kModel: for column 3 this gives
    // "M0,M1,M2,QAVT16RA,M4,...". A column of -1 replaces none of them.
    for (int k = 0; k < 20; ++k) header += (k ? "," : "") + (k == column ? std::string(kModel) : "M" + std::to_string(k));
    const std::string text = header + "\r\nN,2,0,0\r\n";
    std::FILE* file = std::fopen((data + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The file holds the text as CCode encodes it, not as plain text. If the ASSERT above fails,
    // it returns from this void helper before any write.
    EXPECT_TRUE(CCode().EncodeWrite(file, text.c_str(), static_cast<int>(text.size())));
    std::fclose(file);
  }

  struct Listed {
    std::vector<std::string> versions, columns;
    int selected;
  };
  Listed List(int svCode, const std::string& model = kModel, const std::string& pattern = "VMQ*1*") {
    // Both boxes start with a leftover entry ("stale" and "9.99"), so each expectation also shows
    // that ListParamFiles drops earlier content. The versions box is built sorted by text.
    PlainComboList columns, versions(true);
    columns.InsertString(-1, "stale");
    versions.AddString("9.99");
    CDfnSeries::ListParamFiles("QAV", model, columns, versions, pattern, svCode);
    return {versions.Entries(), columns.Entries(), versions.GetCurSel()};
  }

  TempProgramFolder folder;
  const std::string data;
};

using Strings = std::vector<std::string>;

TEST_F(ParamList, FilesOfTheControllersTierOnly) {
  // Eight files spanning several tiers, each with the model in column 3.
  for (const char* sv : {"0", "150", "199", "200", "300", "399", "400", "410"})
    AddFile(std::string("QAV_para(VMQ9_SV") + sv + ").vmp", 3);
  // Per these cases, files group as 0-199, 200-399 and 400 upward: controller 250 lists 2.00 to
  // 3.99, while 300 and 310 list 4.00 and 4.10. 0xFFFE lists every file, and 0xFFFF and -1 list
  // only "-".
  const struct {
    int controller;
    Strings versions;
  } cases[] = {
      {310, {"4.00", "4.10"}},
      {300, {"4.00", "4.10"}},
      {250, {"2.00", "3.00", "3.99"}},
      {150, {"0.00", "1.50", "1.99"}},
      {0xFFFE, {"0.00", "1.50", "1.99", "2.00", "3.00", "3.99", "4.00", "4.10"}},
      {0xFFFF, {"-"}},
      {-1, {"-"}},
  };
  for (const auto& c : cases) {
    const Listed listed = List(c.controller);
    EXPECT_EQ(listed.versions, c.versions) << c.controller;
    // A "-" result comes with no columns; otherwise every listed version carries "3".
    EXPECT_EQ(listed.columns, c.versions == Strings{"-"} ? Strings{} : Strings(c.versions.size(), "3")) << c.controller;
    EXPECT_EQ(listed.selected, 0);
  }
}

TEST_F(ParamList, VersionsSortedWithTheirColumns) {
  // The files are added out of order. The versions come out sorted, and each column stays with its
  // own file: 4.00 with 12, 4.05 with 0, 4.10 with 7.
  AddFile("QAV_para(VMQ9_SV410).vmp", 7);
  AddFile("QAV_para(VMQ9_SV400).vmp", 12);
  AddFile("QAV_para(VMQ9_SV405).vmp", 0);
  const Listed listed = List(400);
  EXPECT_EQ(listed.versions, (Strings{"4.00", "4.05", "4.10"}));
  EXPECT_EQ(listed.columns, (Strings{"12", "0", "7"}));
}

TEST_F(ParamList, OnlyParameterFilesThatNameTheModel) {
  AddFile("QAV_para(VMQ9_SV100).vmp", -1);               // the model is not in it
  AddFile("qav_PARA(VMQ9_SV110).vmp", 5);                // any letter case
  AddFile("QAV_para(VMQ9_SV1).vmp", 6);                  // 0.01
  AddFile("QAV_step(VMQ9_SV120).vms", 1);                // a step file
  std::filesystem::create_directory(data + "QAV_para(VMQ9_SV140).vmp");  // a folder
  // Only 0.01 and 1.10 are listed: SV1 reads as 0.01, while the file without the model, the step
  // file and the folder are left out.
  const Listed listed = List(150);
  EXPECT_EQ(listed.versions, (Strings{"0.01", "1.10"}));
  EXPECT_EQ(listed.columns, (Strings{"6", "5"}));
}

// A file listed whatever the case of its name can also be read.
TEST_F(ParamList, ListedVersionsCanBeRead) {
  AddFile("QAV_PARA(VMQ9_SV400).VMP", 3);
  const Listed listed = List(0xFFFE);
  ASSERT_EQ(listed.versions, Strings{"4.00"});
  CBparamRw reader;
  reader.SetModel(kModel, 0);
  // The listed column, parsed back with stoi, goes to ReadFile on the path built from code 400;
  // the expected count of 3 requires that path to reach the upper-case file.
  EXPECT_EQ(reader.ReadFile(CFileCmn::GetParaFilePath("QAV", "VMQ*1*", "400"), std::stoi(listed.columns[0]), 0, 1), 3);
}

// Only the files that the reads of their versions open are listed: a kept
// copy or a name of another form beside them never lends its column to a
// version that is then read from another file.
TEST_F(ParamList, OnlyTheFilesThatTheReadsOpen) {
  // Only a .vmp extension, in any letter case, with a plain SV number is listed; SV0400 is not.
  // Where a backup or a second spelling sits beside a listed file, the listed column is the one in
  // the file that a read opens.
  const struct {
    std::vector<std::pair<std::string, int>> files;  // name, the model's column
    Strings versions, columns;
  } cases[] = {
      {{{"QAV_para(VMQ9_SV400).vmp", 3}}, {"4.00"}, {"3"}},
      {{{"QAV_para(VMQ9_SV400).VMP", 3}}, {"4.00"}, {"3"}},
      {{{"QAV_para(VMQ9_SV400).Vmp", 3}}, {"4.00"}, {"3"}},
      {{{"qav_PARA(vmq9_SV400).vMP", 3}}, {"4.00"}, {"3"}},
      {{{"QAV_para(VMQ9_SV0).vmp", 3}}, {"0.00"}, {"3"}},
      {{{"QAV_para(VMQ9_SV400).bak", 3}}, {"-"}, {}},
      {{{"QAV_para(VMQ9_SV400).vmp.bak", 3}}, {"-"}, {}},
      {{{"QAV_para(VMQ9_SV400).vmpx", 3}}, {"-"}, {}},
      {{{"QAV_para(VMQ9_SV400).vm", 3}}, {"-"}, {}},
      {{{"QAV_para(VMQ9_SV400).vmp~", 3}}, {"-"}, {}},
      {{{"QAV_para(VMQ9_SV400)", 3}}, {"-"}, {}},                       // no extension
      {{{"QAV_para(VMQ9_SV400) copy.vmp", 3}}, {"-"}, {}},
      {{{"QAV_para(VMQ9_SV0400).vmp", 3}}, {"-"}, {}},                 // read as "SV400"
      {{{"QAV_para(VMQ9).vmp", 3}}, {"-"}, {}},                        // no SV number
      {{{"QAV_para(VMQ9_SV2", 3}}, {"-"}, {}},
      {{{"QAK_para(VMQ9_SV400).vmp", 3}}, {"-"}, {}},                  // another family's name
      {{{"QAV_para(VMQ7_SV400).vmp", 3}}, {"-"}, {}},                  // another controller's name
      {{{"QAV_para(VMQ9_SV400).vmp", 3}, {"QAV_para(VMQ9_SV400).bak", 8}}, {"4.00"}, {"3"}},
      {{{"QAV_para(VMQ9_SV400).bak", 8}, {"QAV_para(VMQ9_SV410).vmp", 3}}, {"4.10"}, {"3"}},
      {{{"QAV_para(VMQ9_SV400).vmp", 3}, {"QAV_para(VMQ9_SV400).VMP", 8}}, {"4.00"}, {"3"}},
      {{{"QAV_para(VMQ9_SV400).VMP", 3}, {"QAV_para(VMQ9_SV400).vmp.bak", 8}}, {"4.00"}, {"3"}},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty data folder, so files of earlier cases cannot be listed.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::string what;
    for (const auto& [name, column] : c.files) {
      AddFile(name, column);
      what += name + " ";
    }
    SCOPED_TRACE(what);
    for (const int controller : {0xFFFE, 400}) {
      // SV0 falls in the 0-199 tier, so with controller 400 nothing would be listed for it, and
      // that pass is skipped.
      if (controller == 400 && c.versions == Strings{"0.00"}) continue;  // another tier
      const Listed listed = List(controller);
      EXPECT_EQ(listed.versions, c.versions) << controller;
      EXPECT_EQ(listed.columns, c.columns) << controller;
      // Each listed version's read opens a file with the model in the listed column.
      for (size_t i = 0; i < listed.columns.size(); ++i) {
        // Cross-check: the file that a read of this version opens must hold the model at exactly
        // the listed column.
        const std::string read = CFileCmn::GetParaFilePath("QAV", "VMQ*1*", CDfnSeries::SvTextToCode(listed.versions[i]));
        EXPECT_EQ(CBparamRw::FindModelColumn(read, kModel), std::stoi(listed.columns[i])) << listed.versions[i];
      }
    }
  }
}

TEST_F(ParamList, NoFolderOrNoModelListsNothing) {
  // With the data folder still empty, only "-" is listed. After a file is added, a different model
  // or a pattern naming another controller's folder also gives "-", while kModel gets column 2.
  EXPECT_EQ(List(150).versions, (Strings{"-"}));
  AddFile("QAV_para(VMQ9_SV100).vmp", 2);
  EXPECT_EQ(List(150, "QAVT16RB").versions, (Strings{"-"}));
  EXPECT_EQ(List(150, kModel, "VMQ21").versions, (Strings{"-"}));  // another controller's folder
  EXPECT_EQ(List(150).columns, (Strings{"2"}));
}

TEST(SvCodes, TiersAndVersionTexts) {
  // Per this table, a controller and a file are compatible within the same tier. The boundaries
  // are 199/200 and 399/400, every file from 400 up suits controller 300 and above, and any
  // negative value gives 0.
  const struct {
    int controller, file, same;
  } tiers[] = {{310, 400, 1}, {310, 399, 0}, {310, 300, 0}, {300, 9999, 1}, {299, 400, 0}, {250, 200, 1},
               {250, 399, 1}, {200, 199, 0}, {199, 199, 1}, {150, 0, 1},    {0, 0, 1},     {150, 200, 0},
               {-1, 0, 0},    {150, -1, 0}};
  for (const auto& t : tiers)
    EXPECT_EQ(CDfnSeries::IsSvCompatible(t.controller, t.file), t.same) << t.controller << " " << t.file;

  const struct {
    const char* text;
    const char* code;
  } codes[] = {{"1.05", "105"}, {"4.00", "400"}, {"1.10", "110"}, {"2.55", "255"}, {"0.01", "1"},
               {"-", "0"},     {"", "0"},       {"3.99", "399"}, {"1e30", "2147483647"}};
  for (const auto& c : codes) EXPECT_EQ(CDfnSeries::SvTextToCode(c.text), c.code) << c.text;
  PlainComboList box;
  box.InsertString(-1, "4.10");
  box.SetCurSel(0);
  EXPECT_EQ(CDfnSeries::SvTextToCode(box), "410");
}

}  // namespace
