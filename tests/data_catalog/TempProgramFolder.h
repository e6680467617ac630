/*
 * Gives each test a fresh temporary folder, registered with CFileCmn as the program folder while
 * the object lives and removed with its content afterwards. It also provides binary whole-file
 * text helpers.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/CFileCmn.h"

// A fresh temporary folder that CFileCmn takes as the program folder while
// the object lives. Removed with everything in it afterwards.
class TempProgramFolder {
 public:
  TempProgramFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "vmq-catalog-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place. On failure folder_ stays empty, and the destructor
    // then removes nothing.
    if (::mkdtemp(name.data())) folder_ = name + "/";
    CFileCmn::SetExeFolderForTest(folder_);
  }
  ~TempProgramFolder() {
    CFileCmn::SetExeFolderForTest("");
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  // Copies are forbidden because two objects would remove the same folder and reset the program
  // folder twice.
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;

  const std::string& Path() const { return folder_; }

  static void WriteText(const std::string& path, const std::string& text) {
    // Binary mode keeps line endings byte for byte, and a failed open is ignored.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string folder_;
};
