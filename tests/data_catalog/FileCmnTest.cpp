/*
 * Checks how CFileCmn builds folders and file names. The program folder is the running
 * executable's folder and data lives under System/Data/. A data folder is the controller code, "_"
 * and the family, and files are named family_para(code_SVnnn).vmp and family_step(code_SVnnn).vms.
 * A parameter path is always returned, but a step path only for a file that exists. Names on disk
 * match without regard to case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "data/CFileCmn.h"
#include "tests/data_catalog/TempProgramFolder.h"

namespace {

TEST(FileCmn, ProgramFolderIsTheRunningProgramsFolder) {
  char self[4096] = {};
  // readlink writes no terminating NUL, so the buffer is zeroed and one byte is kept free.
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string expected = std::filesystem::path(self).parent_path().string() + "/";
  EXPECT_EQ(CFileCmn::GetExeFolder(), expected);
  EXPECT_EQ(CFileCmn::GetSystemDataFolder(), expected + "System/Data/");
}

TEST(FileCmn, NamesAndPathsOfTheReferredFiles) {
  CFileCmn::SetExeFolderForTest("/opt/tools/writer/");
  const struct {
    const char* family;
    const char* pattern;
    const char* sv;
    const char* folder;
    const char* para;
    const char* step;
  } cases[] = {
      {"QAV", "VMQ*1*", "100", "/opt/tools/writer/System/Data/VMQ9_QAV/", "QAV_para(VMQ9_SV100).vmp",
       "QAV_step(VMQ9_SV100).vms"},
      {"QAV", "VMQ21", "100", "/opt/tools/writer/System/Data/_QAV/", "QAV_para(_SV100).vmp", "QAV_step(_SV100).vms"},
      {"QATW", "VMQ*1*", "405", "/opt/tools/writer/System/Data/VMQ9_QATW/", "QATW_para(VMQ9_SV405).vmp",
       "QATW_step(VMQ9_SV405).vms"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFileCmn::GetDataFolder(c.family, c.pattern), c.folder);
    EXPECT_EQ(CFileCmn::GetParaFileName(c.family, c.pattern, c.sv), c.para);
    EXPECT_EQ(CFileCmn::GetStepFileName(c.family, c.pattern, c.sv), c.step);
    EXPECT_EQ(CFileCmn::GetParaFilePath(c.family, c.pattern, c.sv), std::string(c.folder) + c.para);
    EXPECT_EQ(CFileCmn::GetStepFilePath(c.family, c.pattern, c.sv), "");  // no such file
  }
  // An empty folder sets the program folder back to the running program's.
  CFileCmn::SetExeFolderForTest("");
}

TEST(FileCmn, StepFilePathOnlyForAnExistingFile) {
  TempProgramFolder folder;
  const std::string data = folder.Path() + "System/Data/VMQ9_QAV/";
  std::filesystem::create_directories(data);
  TempProgramFolder::WriteText(data + "QAV_step(VMQ9_SV100).vms", "x");
  EXPECT_EQ(CFileCmn::GetStepFilePath("QAV", "VMQ*1*", "100"), data + "QAV_step(VMQ9_SV100).vms");
  EXPECT_EQ(CFileCmn::GetStepFilePath("QAV", "VMQ*1*", "105"), "");
  // A missing parameter file still yields its built path, unlike the step file.
  EXPECT_EQ(CFileCmn::GetParaFilePath("QAV", "VMQ*1*", "105"), data + "QAV_para(VMQ9_SV105).vmp");
}

// The listing takes names without regard to case, so the paths for reading
// take each file by its name on disk; an exact name comes first.
TEST(FileCmn, PathsTakeTheNamesOnDisk) {
  // Among names equal but for case, the exact name wins. Otherwise the first in byte order wins,
  // and 'Q' (0x51) sorts before 'q' (0x71). SV401 and SV4000 do not match SV400.
  const struct { const char* what; std::vector<const char*> files; const char* para; const char* step; } cases[] = {
      {"upper case", {"QAV_PARA(VMQ9_SV400).VMP", "QAV_STEP(VMQ9_SV400).VMS"}, "QAV_PARA(VMQ9_SV400).VMP",
       "QAV_STEP(VMQ9_SV400).VMS"},
      {"mixed, parameter file only", {"qav_Para(vmq9_sv400).vmp"}, "qav_Para(vmq9_sv400).vmp", nullptr},
      {"exact name first", {"QAV_PARA(VMQ9_SV400).VMP", "QAV_para(VMQ9_SV400).vmp"}, "QAV_para(VMQ9_SV400).vmp",
       nullptr},
      {"first in name order", {"qav_para(vmq9_sv400).vmp", "QAV_PARA(VMQ9_SV400).VMP"}, "QAV_PARA(VMQ9_SV400).VMP",
       nullptr},
      {"a folder is no file", {"QAV_STEP(VMQ9_SV400).VMS/"}, nullptr, nullptr},
      {"another SV number", {"QAV_PARA(VMQ9_SV401).VMP", "QAV_STEP(VMQ9_SV4000).VMS"}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempProgramFolder folder;
    const std::string data = folder.Path() + "System/Data/VMQ9_QAV/";
    std::filesystem::create_directories(data);
    for (const char* file : c.files) {
      // A trailing slash in a case marks a folder to create instead of a file.
      if (std::string(file).back() == '/') {
        std::filesystem::create_directories(data + file);
      } else {
        TempProgramFolder::WriteText(data + file, "x");
      }
    }
    EXPECT_EQ(CFileCmn::GetParaFilePath("QAV", "VMQ*1*", "400"),
              data + (c.para ? c.para : "QAV_para(VMQ9_SV400).vmp"));
    EXPECT_EQ(CFileCmn::GetStepFilePath("QAV", "VMQ*1*", "400"), c.step ? data + c.step : "");
  }
}

// Asking for the settings path makes System/ but neither System/Data nor the settings file.
TEST(FileCmn, SettingsPathCreatesOnlyTheSystemFolder) {
  TempProgramFolder folder;
  EXPECT_EQ(CFileCmn::GetSettingsFilePath(), folder.Path() + "System/CommunicationSetting.ini");
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "System"));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "System/Data"));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "System/CommunicationSetting.ini"));
}

}  // namespace
