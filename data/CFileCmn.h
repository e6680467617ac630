#pragma once

#include <string>

// Where the program's own files lie and how the referred data files are named.
// Everything lies under the program folder (the folder of the running program
// file): System/CommunicationSetting.ini, and System/Data/<code>_<family>/
// with the parameter files (.vmp) and step data files (.vms). Folder texts end
// with "/". Every operation is static and returns its own copy of the text.
class CFileCmn {
 public:
  CFileCmn() = default;
  virtual ~CFileCmn() = default;

  // The program folder; empty when the program's path cannot be obtained.
  static std::string GetExeFolder();
  // <program folder>System/Data/; empty when the program folder is empty.
  static std::string GetSystemDataFolder();
  // <data root><controller code>_<family>/ (neither created nor tested).
  static std::string GetDataFolder(const std::string& family, const std::string& ctrlPattern);
  // <program folder>System/CommunicationSetting.ini; creates System/ when missing.
  static std::string GetSettingsFilePath();
  // "<family>_para(<code>_SV<sv>).vmp" and "<family>_step(<code>_SV<sv>).vms".
  static std::string GetParaFileName(const std::string& family, const std::string& ctrlPattern, const std::string& svCode);
  static std::string GetStepFileName(const std::string& family, const std::string& ctrlPattern, const std::string& svCode);
  // Data folder + parameter file name, whether the file exists or not. A file
  // whose name differs only in letter case is taken by its name on disk (both
  // paths).
  static std::string GetParaFilePath(const std::string& family, const std::string& ctrlPattern, const std::string& svCode);
  // Data folder + step data file name; empty when the file does not exist.
  static std::string GetStepFilePath(const std::string& family, const std::string& ctrlPattern, const std::string& svCode);

  // Test hook: takes `folder` (ending with "/") as the program folder; an
  // empty text returns to the running program's folder.
  static void SetExeFolderForTest(const std::string& folder);
};
