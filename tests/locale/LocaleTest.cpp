// Numbers keep their decimal point under a user locale with a decimal comma
// (de_DE.UTF-8, made by scripts/install-deps.sh): the program's window
// system is started here as the program starts it, with that locale chosen.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/CCode.h"
#include "data/CDfnSeries.h"
#include "data/CFileBind.h"
#include "platform/PlainComboList.h"
#include "platform/QtApplication.h"
#include "tests/data_catalog/TempProgramFolder.h"

namespace {

constexpr char kCommaLocale[] = "de_DE.UTF-8";

// The decimal sign of a locale; empty when the locale is not installed.
std::string DecimalSignOf(const char* name) {
  const locale_t locale = ::newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
  if (!locale) return {};
  const std::string sign = ::nl_langinfo_l(RADIXCHAR, locale);
  ::freelocale(locale);
  return sign;
}

TEST(NumericLocale, TheUsersLocaleHasADecimalComma) {
  ASSERT_EQ(DecimalSignOf(kCommaLocale), ",") << kCommaLocale << " is missing: run scripts/install-deps.sh";
  EXPECT_NE(std::string(std::setlocale(LC_CTYPE, nullptr)), "C");  // the user's locale is in force
}

TEST(NumericLocale, NumbersKeepTheirPointAfterStartUp) {
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 4.0);
  EXPECT_STREQ(text, "4.00");
  EXPECT_EQ(std::atof("4.10"), 4.1);
}

TEST(NumericLocale, VersionListsAndCodes) {
  TempProgramFolder folder;
  const std::string data = folder.Path() + "System/Data/VMQ9_QAV/";
  std::filesystem::create_directories(data);
  for (const char* name : {"QAV_para(VMQ9_SV400).vmp", "QAV_para(VMQ9_SV410).vmp"}) {
    const std::string text = "M1\r\n[N]a:1=1\r\n";
    std::FILE* file = std::fopen((data + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    CCode().EncodeWrite(file, text.c_str(), static_cast<int>(text.size()));
    std::fclose(file);
  }
  PlainComboList columns, versions(true);
  CDfnSeries::ListParamFiles("QAV", "M1", columns, versions, "VMQ*1*", 0xFFFE);
  EXPECT_EQ(versions.Entries(), (std::vector<std::string>{"4.00", "4.10"}));
  EXPECT_EQ(CDfnSeries::SvTextToCode("4.10"), "410");
  EXPECT_EQ(CDfnSeries::SvTextToCode("1.05"), "105");
}

TEST(NumericLocale, BackupHeader) {
  CFileBind data;
  EXPECT_EQ(data.ParseHeaderLine("BackupDataV003,2.05,3.0.0.0,2026/12/06 09:48:42"), 2);
  EXPECT_EQ(data.GetSvCode(), 205);
  data.Clear();
  data.BuildParameterSection(105);
  EXPECT_EQ(std::string(data.GetLine(0, 0)).rfind("BackupDataV003,1.05,", 0), 0u) << data.GetLine(0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("LC_ALL", kCommaLocale, 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  const std::unique_ptr<QApplication> app = CreateQtApplication(argc, argv);
  return RUN_ALL_TESTS();
}
