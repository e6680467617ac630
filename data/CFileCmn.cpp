/*
 * Builds the folders, file names and paths of the program's data around the executable's folder.
 * GetExeFolder is the root of every path here: a folder set by SetExeFolderForTest replaces it,
 * and GetSystemDataFolder, GetDataFolder and GetSettingsFilePath all build on it. The parameter
 * and step file names share one pattern and differ only in the word and the extension.
 */
#include "data/CFileCmn.h"

#include <filesystem>
#include <mutex>

#include "data/CDfnSeries.h"
#include "platform/FileFind.h"

namespace {

std::mutex& OverrideLock() {
  static std::mutex lock;
  return lock;
}

// Empty means no override; it is read and written only while OverrideLock is held.
std::string& ExeFolderOverride() {
  static std::string folder;
  return folder;
}

}  // namespace

void CFileCmn::SetExeFolderForTest(const std::string& folder) {
  std::lock_guard<std::mutex> guard(OverrideLock());
  ExeFolderOverride() = folder;
}

std::string CFileCmn::GetExeFolder() {
  {
    std::lock_guard<std::mutex> guard(OverrideLock());
    // The lock is released at the end of this block, before any filesystem call.
    if (!ExeFolderOverride().empty()) return ExeFolderOverride();
  }
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // An empty result means the folder is unknown, and callers test for that.
  if (error || program.empty()) return {};
  std::string folder = program.parent_path().string();
  // A trailing '/' lets callers append names directly, as in exe + "System/Data/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string CFileCmn::GetSystemDataFolder() {
  const std::string exe = GetExeFolder();
  return exe.empty() ? std::string() : exe + "System/Data/";
}

std::string CFileCmn::GetDataFolder(const std::string& family, const std::string& ctrlPattern) {
  return GetSystemDataFolder() + CDfnSeries::GetCtrlCode(ctrlPattern) + "_" + family + "/";
}

std::string CFileCmn::GetSettingsFilePath() {
  const std::string system = GetExeFolder() + "System";
  std::error_code error;
  // Errors from the check or the creation go into the error code and are not reported; the path is
  // returned even if the folder could not be made.
  if (!std::filesystem::exists(system, error)) std::filesystem::create_directory(system, error);
  return system + "/CommunicationSetting.ini";
}

std::string CFileCmn::GetParaFileName(const std::string& family, const std::string& ctrlPattern,
                                      const std::string& svCode) {
  // For example, family "A", control code "B" and svCode "100" give "A_para(B_SV100).vmp".
  return family + "_para(" + CDfnSeries::GetCtrlCode(ctrlPattern) + "_SV" + svCode + ").vmp";
}

std::string CFileCmn::GetStepFileName(const std::string& family, const std::string& ctrlPattern,
                                      const std::string& svCode) {
  return family + "_step(" + CDfnSeries::GetCtrlCode(ctrlPattern) + "_SV" + svCode + ").vms";
}

// The listing finds names without regard to case; the paths for reading take
// the names as they are on disk, so that what is listed can be read.
std::string CFileCmn::GetParaFilePath(const std::string& family, const std::string& ctrlPattern,
                                      const std::string& svCode) {
  return FileFind::NameOnDisk(GetDataFolder(family, ctrlPattern) + GetParaFileName(family, ctrlPattern, svCode));
}

std::string CFileCmn::GetStepFilePath(const std::string& family, const std::string& ctrlPattern,
                                      const std::string& svCode) {
  const std::string path =
      FileFind::NameOnDisk(GetDataFolder(family, ctrlPattern) + GetStepFileName(family, ctrlPattern, svCode));
  std::error_code error;
  // Unlike GetParaFilePath, this gives an empty text when the step file does not exist.
  return std::filesystem::exists(path, error) ? path : std::string();
}
