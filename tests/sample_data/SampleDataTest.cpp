// The demonstration data set as the build installs it beside the programs
// (bin/System/Data): every file is there, every model column of every file
// reads whole at every catalogue stroke of the model, the lines follow the
// controller's register map, and the versions list as the program lists them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/CBackupFileRw.h"
#include "data/CBparamRw.h"
#include "data/CCode.h"
#include "data/CDfnSeries.h"
#include "data/CFileBind.h"
#include "data/CFileCmn.h"
#include "link/CEepromMap.h"
#include "link/ParamImage.h"
#include "link/StepImage.h"
#include "platform/PlainComboList.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgramFolder = VMQ_SAMPLE_PROGRAM_FOLDER;  // ends with '/'
const std::string kTag = "[\x8C\x5E\x8E\xAE]";               // "[型式]" in CP932
constexpr const char* kPattern = "VMQ*1*";

struct Version {
  const char* family;
  int sv;
  std::vector<std::string> models;  // in column order
};

const std::vector<std::string> kQav = {"QAVM16T", "QAVM25T", "QAVT16A", "QAVT16RA", "QAVT16LB", "QAVTW16RA", "QAVT25RH"};
const std::vector<std::string> kQak = {"QAKD10K2", "QAKD20K2", "QAKDN10K2", "QAKR10K3", "QAKP16K2", "QAKPN20K2"};

std::vector<std::string> With(std::vector<std::string> models, const std::vector<std::string>& more) {
  models.insert(models.end(), more.begin(), more.end());
  return models;
}

const Version kVersions[] = {
    {"QAV", 200, kQav},
    {"QAV", 400, kQav},
    {"QAV", 410,
     {"QAVT40RB", "QAVT32RA", "QAVT25LB", "QAVT25RA", "QAVM32T", "QAVM16T", "QAVM25T", "QAVT16A", "QAVTW16RA",
      "QAVT25RH", "QAVT16RA", "QAVT16LB"}},
    {"QAK", 400, kQak},
    {"QAK", 410, With(kQak, {"QAKD32K2", "QAKR20K3"})},
};

std::string Folder(const Version& v) { return kProgramFolder + "System/Data/VMQ9_" + v.family + "/"; }
std::string ParaPath(const Version& v) {
  return Folder(v) + v.family + "_para(VMQ9_SV" + std::to_string(v.sv) + ").vmp";
}
std::string StepPath(const Version& v) {
  return Folder(v) + v.family + "_step(VMQ9_SV" + std::to_string(v.sv) + ").vms";
}

// The decoded lines of a referred data file.
std::vector<std::string> Lines(const std::string& path) {
  auto rows = std::make_unique<CCode::LineRow[]>(CBparamRw::kMaxLines);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  const int count = CCode().DecodeReadLines(file, rows.get(), CBparamRw::kMaxLines, false);
  std::fclose(file);
  return std::vector<std::string>(rows.get(), rows.get() + count);
}

// Every catalogue model text of a column key (the key and its strokes).
std::vector<std::string> CatalogModels(const std::string& key) {
  PlainComboList models, series, sizes;
  CDfnSeries::FindModels(models, series, sizes, key + "-*");
  std::vector<std::string> found;
  for (const std::string& model : models.Entries()) {
    if (model != "-" && CDfnSeries::StripStroke(model) == key) found.push_back(model);
  }
  return found;
}

// The sizes of the data lines, up to the empty line that ends them.
std::vector<int> LineSizes(const std::vector<std::string>& lines) {
  std::vector<int> sizes;
  for (std::size_t k = 1; k < lines.size() && !lines[k].empty(); ++k) sizes.push_back(CBparamRw::GetLineSize(lines[k].c_str()));
  return sizes;
}

// The 4-byte item of register 0x0094 comes as two lines of 2 bytes, its high
// and low half: the maker setup takes two values for it.
constexpr std::uint32_t kHalvedItem = 0x0094;

// True when the line sizes cover the items one after another, each line
// starting on an item and ending at the end of an item (or of a half of the
// halved item).
bool FollowsTheMap(const std::vector<int>& sizes, std::span<const RegisterItem> items, int repeat) {
  std::vector<int> itemSizes;
  for (int r = 0; r < repeat; ++r) {
    for (const RegisterItem& item : items) {
      const bool halved = item.address == kHalvedItem && item.size == 4;
      itemSizes.insert(itemSizes.end(), halved ? 2 : 1, halved ? 2 : static_cast<int>(item.size));
    }
  }
  std::size_t at = 0;
  for (const int size : sizes) {
    int covered = 0;
    while (covered < size && at < itemSizes.size()) covered += itemSizes[at++];
    if (covered != size) return false;
  }
  return at == itemSizes.size();
}

class SampleData : public ::testing::TestWithParam<Version> {};

TEST_P(SampleData, FilesAreInstalledAndSayTheyAreInvented) {
  const Version& v = GetParam();
  for (const std::string& path : {ParaPath(v), StepPath(v)}) {
    const std::vector<std::string> lines = Lines(path);
    ASSERT_FALSE(lines.empty()) << path;
    std::string header = kTag;
    for (std::size_t i = 0; i < v.models.size(); ++i) header += (i ? "," : "") + v.models[i];
    EXPECT_EQ(lines[0], header) << path;
    bool notice = false;
    for (const std::string& line : lines) notice = notice || line.find("NOT real actuator data") != std::string::npos;
    EXPECT_TRUE(notice) << path;
  }
}

TEST_P(SampleData, LinesFollowTheRegisterMap) {
  const Version& v = GetParam();
  EXPECT_TRUE(FollowsTheMap(LineSizes(Lines(ParaPath(v))), CEepromMap::ParamTable(), 1));
  EXPECT_TRUE(FollowsTheMap(LineSizes(Lines(StepPath(v))), CEepromMap::StepTable(), StepImage::kSteps));
}

TEST_P(SampleData, EveryColumnReadsWholeAtEveryCatalogueStroke) {
  const Version& v = GetParam();
  for (std::size_t column = 0; column < v.models.size(); ++column) {
    const std::string& key = v.models[column];
    const std::vector<std::string> models = CatalogModels(key);
    ASSERT_FALSE(models.empty()) << key << " is not a catalogue model";
    EXPECT_EQ(CDfnSeries::GetFamilyOfSeries(models[0].substr(0, models[0].find_first_of("0123456789"))), v.family)
        << key;
    for (const auto& [path, set, bytes] : {std::tuple{ParaPath(v), 0, static_cast<int>(ParamImage::kSize)},
                                           std::tuple{StepPath(v), 1, static_cast<int>(StepImage::kSize)}}) {
      ASSERT_EQ(CBparamRw::FindModelColumn(path, key), static_cast<int>(column)) << path << " " << key;
      for (const std::string& model : models) {
        CBparamRw reader;
        reader.SetModel(key.c_str(), CDfnSeries::GetStroke(model));
        EXPECT_EQ(reader.ReadFile(path, static_cast<int>(column), set, 0), bytes) << path << " " << model;
        EXPECT_EQ(reader.GetLastError(), "") << path << " " << model;
        EXPECT_GE(reader.ReadFile(path, static_cast<int>(column), set, 1), 2) << path << " " << model;
      }
    }
  }
}

// The values 0 to n of one side of a value-mode read, as the maker setup
// hands them to its data set.
std::vector<std::uint32_t> ReadValues(CBparamRw& reader, int set, int n) {
  std::vector<std::uint32_t> values(static_cast<std::size_t>(std::max(n, 0)) + 2, 0);
  for (std::size_t i = 0; i < values.size() && reader.GetValues(set, static_cast<int>(i)); ++i) {
    values[i] = *reader.GetValues(set, static_cast<int>(i));
  }
  return values;
}

// Every model at every stroke makes, as the maker setup makes it, a backup
// file that the write from a backup file takes whole.
TEST_P(SampleData, EveryModelMakesAWholeBackupFile) {
  const Version& v = GetParam();
  for (std::size_t column = 0; column < v.models.size(); ++column) {
    for (const std::string& model : CatalogModels(v.models[column])) {
      auto data = std::make_unique<CFileBind>();
      data->Clear();
      CBparamRw reader;
      reader.SetModel(v.models[column].c_str(), CDfnSeries::GetStroke(model));
      for (const auto& [path, set] : {std::pair{ParaPath(v), 0}, std::pair{StepPath(v), 1}}) {
        const int n = reader.ReadFile(path, static_cast<int>(column), set, 1);
        const std::vector<std::uint32_t> values = ReadValues(reader, set, n);
        data->SetValues(values.data(), n, set, static_cast<int>(values.size()));
      }
      data->BuildParameterSection(v.sv);
      data->BuildStepSection();
      std::FILE* file = std::tmpfile();
      ASSERT_NE(file, nullptr);
      ASSERT_TRUE(CBackupFileRw().WriteFile(file, *data));
      std::rewind(file);
      auto back = std::make_unique<CFileBind>();
      EXPECT_EQ(CBackupFileRw().ReadStream(file, back.get(), v.sv, 0), 1) << model << " at " << v.sv;
      std::fclose(file);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, SampleData, ::testing::ValuesIn(kVersions), [](const auto& info) {
  return std::string(info.param.family) + "_SV" + std::to_string(info.param.sv);
});

// The parameter side in values, as the maker setup reads it: 459 lines, the
// unit name one text line of four values, give a value for each of the
// register map's 461 items and two for the item of register 0x0094.
TEST(SampleDataValues, ParameterFileGivesAValuePerItemAndTwoForTheHalvedOne) {
  for (const Version& v : kVersions) {
    CBparamRw reader;
    reader.SetModel(v.models[0].c_str(), CDfnSeries::GetStroke(CatalogModels(v.models[0]).at(0)));
    const int result = reader.ReadFile(ParaPath(v), 0, 0, 1);
    EXPECT_EQ(result + 1, static_cast<int>(CEepromMap::ParamTable().size()) + 1) << ParaPath(v);
  }
}

// A few values, as the write sends them, of QAVT16RA-100 at 4.00.
TEST(SampleDataValues, BranchesExpressionsAndTheStroke) {
  const Version& v = kVersions[1];
  CBparamRw reader;
  for (const auto& [stroke, maxSpeed] : {std::pair{100, 500}, std::pair{300, 400}, std::pair{500, 300}}) {
    reader.SetModel("QAVT16RA", stroke);
    ASSERT_EQ(reader.ReadFile(ParaPath(v), 3, 0, 0), 768);
    const std::uint8_t* p = reader.GetImage(0, 0);
    const std::uint32_t strokePlus = (p[4] << 24) | (p[5] << 16) | (p[6] << 8) | p[7];
    EXPECT_EQ(strokePlus, static_cast<std::uint32_t>(stroke * 100 + 50));
    EXPECT_EQ(std::vector<std::uint8_t>(p + 8, p + 12), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xCE}));  // -50
    EXPECT_EQ((p[12] << 8) | p[13], maxSpeed) << stroke;
    const std::string unit(reinterpret_cast<const char*>(p + 2 * 0x0E), 16);
    EXPECT_EQ(unit, ("QAVT16RA-" + std::to_string(stroke)).append(16 - 9 - std::to_string(stroke).size(), '\0'));
  }
  reader.SetModel("QAVT16RA", 100);
  ASSERT_EQ(reader.ReadFile(StepPath(v), 3, 1, 0), 2048);
  const std::uint8_t* step3 = reader.GetImage(1, 2 * 32);
  EXPECT_EQ((step3[4] << 24) | (step3[5] << 16) | (step3[6] << 8) | step3[7], 100 * 300 / 8);  // position
}

// The program's version list: a controller at SV 3.00 sees 4.00 and 4.10
// (each with the model's own column), one at 2.50 sees 2.00.
TEST(SampleDataVersions, ListedAsTheProgramListsThem) {
  CFileCmn::SetExeFolderForTest(kProgramFolder);
  struct Case {
    const char* family;
    const char* model;
    int sv;
    std::vector<std::string> versions, columns;
  };
  const Case cases[] = {
      {"QAV", "QAVT16RA", 300, {"4.00", "4.10"}, {"3", "10"}},
      {"QAV", "QAVT16RA", 250, {"2.00"}, {"3"}},
      {"QAV", "QAVT40RB", 300, {"4.10"}, {"0"}},
      {"QAK", "QAKD10K2", 300, {"4.00", "4.10"}, {"0", "0"}},
      {"QAK", "QAKD10K2", 250, {"-"}, {}},
  };
  for (const Case& c : cases) {
    PlainComboList columns, versions(true);
    CDfnSeries::ListParamFiles(c.family, c.model, columns, versions, kPattern, c.sv);
    EXPECT_EQ(versions.Entries(), c.versions) << c.model << " at " << c.sv;
    EXPECT_EQ(columns.Entries(), c.columns) << c.model << " at " << c.sv;
  }
  CFileCmn::SetExeFolderForTest("");
}

}  // namespace
