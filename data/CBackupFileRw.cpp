#include "data/CBackupFileRw.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "data/CFileBind.h"
#include "platform/FileReplacer.h"
#include "platform/IPrompt.h"
#include "platform/StringTable.h"

namespace {

constexpr int kMsgReplace = 605;
constexpr int kMsgIncompatible = 1712;
constexpr int kMsgCannotWrite = 1790;
constexpr int kMsgCannotRead = 1791;
constexpr int kMsgCannotWriteNew = 1792;
constexpr int kMsgNotWhole = 1793;
constexpr char kStepDataMark[] = "StepData";
constexpr char kFilter[] = "Backup File(*.bkp)";
constexpr char kExtension[] = "bkp";
constexpr char kDefaultOpenName[] = "BackupFile.bkp";

// Lowest controller SV code and lowest file SV code of each band, highest first.
struct BackupVersionBand {
  int lowestController;
  int lowestFile;
};
constexpr BackupVersionBand kBands[] = {{300, 300}, {200, 200}, {0, 0}};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string Format(int id, const std::string& argument) {
  std::string text = StringTable::Load(id);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

static_assert(CCode::kBkpRowSize == CFileBind::kLineSize);

// A backup file is whole blocks and nothing else.
bool EndsAtBlock(std::FILE* file) {
  const long end = std::ftell(file);
  return end >= 0 && end % CCode::kBlockSize == 0;
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The folder of the last backup file chosen in this run, where the next file
// dialog starts; empty (the working folder) until a first choice.
std::string& LastFolder() {
  static std::string folder;
  return folder;
}

std::string StartFolder() {
  std::error_code error;
  const std::string& folder = LastFolder();
  return std::filesystem::is_directory(folder, error) ? folder : std::string();
}

void RememberFolderOf(const std::string& path) {
  LastFolder() = std::filesystem::path(path).parent_path().string();
}

}  // namespace

std::string CBackupFileRw::SelectOpenFile() {
  IPrompt* prompt = GetPrompt();
  std::string path;
  FileDialogSpec spec{{}, StartFolder(), kDefaultOpenName, kExtension, kFilter};
  if (!prompt || !prompt->FileOpen(spec, &path) || path.empty()) return {};
  RememberFolderOf(path);
  return Exists(path) ? path : std::string();
}

std::string CBackupFileRw::SelectSaveFile(const std::string& defaultName) {
  IPrompt* prompt = GetPrompt();
  std::string path;
  FileDialogSpec spec{{}, StartFolder(), defaultName, kExtension, kFilter};
  if (!prompt || !prompt->FileSave(spec, &path) || path.empty()) return {};
  RememberFolderOf(path);
  if (!Exists(path)) return path;
  const std::string name = std::filesystem::path(path).filename().string();
  const MbResult answer = ShowMessageText(Format(kMsgReplace, name), kMsgReplace, MbIcon::Warning,
                                          MbButtons::YesNo, MbResult::No);
  return answer == MbResult::Yes ? path : std::string();
}

std::string CBackupFileRw::PartText(const CFileBind& data, int part) {
  const int lines = part == 0 ? CFileBind::kParamLines : CFileBind::kStepLines;
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const char* line = data.GetLine(part, i);
    if (line[0] == '\0') break;
    const size_t length = std::strlen(line) + 2;
    if (text.size() + length > static_cast<size_t>(kPartTextSize)) break;
    text.append(line).append("\r\n");
  }
  return text;
}

bool CBackupFileRw::WritePart(std::FILE* file, const CFileBind& data, int part) {
  const std::string text = PartText(data, part);
  return CCode().EncodeWrite(file, text.c_str(), static_cast<int>(text.size()));
}

bool CBackupFileRw::WriteFile(std::FILE* file, const CFileBind& data) {
  const bool params = WritePart(file, data, 0);
  const bool steps = WritePart(file, data, 1);
  return params && steps;
}

bool CBackupFileRw::SaveFile(const std::string& path, const CFileBind& data) {
  const FileReplacer::Outcome outcome =
      FileReplacer::Replace(path, [this, &data](std::FILE* file) { return WriteFile(file, data); });
  if (outcome) return true;
  // Message 1790 tells that an earlier file was left as it was; without one, 1792.
  const int id = outcome.existed ? kMsgCannotWrite : kMsgCannotWriteNew;
  ShowMessageText(Format(id, path), id, MbIcon::Error);
  return false;
}

int CBackupFileRw::ReadFile(const std::string& path, CFileBind* data, int controllerSvCode,
                            int force) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  struct stat info {};
  // A folder opens for reading too, but holds no file to read.
  if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
    ShowMessageText(Format(kMsgCannotRead, path), kMsgCannotRead, MbIcon::Error);
    return 0;
  }
  return ReadStream(file.get(), data, controllerSvCode, force, path);
}

int CBackupFileRw::ReadStream(std::FILE* file, CFileBind* data, int controllerSvCode, int force,
                              const std::string& path) {
  // The line table, all rows empty to begin with.
  const std::unique_ptr<CCode::BkpRow[]> rows(new CCode::BkpRow[kReadRows]());
  const int lines = CCode().DecodeReadBkpLines(file, rows.get(), kReadRows);
  // Anything but a whole file (an empty or cut one, a line missing, another
  // program's file) would put zeros or wrong values into the controller.
  if (!EndsAtBlock(file) || !CFileBind::IsWholeFile(rows.get(), lines)) {
    ShowMessageText(Format(kMsgNotWhole, path), kMsgNotWhole, MbIcon::Error);
    return 0;
  }
  const int firstRow = data->ParseHeaderLine(rows[0]);
  if (!force && IsIncompatible(*data, controllerSvCode)) {
    ShowMessage(kMsgIncompatible, MbIcon::Warning);
    return 0;
  }
  const int stepDataRow = firstRow + ReadParamSection(data, rows.get(), firstRow);
  data->GatherParamBytes(stepDataRow);
  if (stepDataRow < kReadRows) ReadStepSection(data, rows.get(), stepDataRow + 1);
  return 1;
}

// The rows from `firstRow` up to the first that begins with "StepData" (or to
// the end of the table) go to the parameter parser; returns their count.
int CBackupFileRw::ReadParamSection(CFileBind* data, const CCode::BkpRow* rows, int firstRow) {
  const size_t markLength = std::strlen(kStepDataMark);
  int bytes = 0;
  int handed = 0;
  for (int row = firstRow; row < kReadRows; ++row, ++handed) {
    if (std::strncmp(rows[row], kStepDataMark, markLength) == 0) break;
    bytes += data->ParseParameterLine(rows[row], bytes);
  }
  return handed;
}

// The 1,025 rows from `firstRow` go to the step parser with a running offset
// into the step image; rows beyond the table are not read.
int CBackupFileRw::ReadStepSection(CFileBind* data, const CCode::BkpRow* rows, int firstRow) {
  int offset = 0;
  for (int i = 0; i < kStepLinesRead && firstRow + i < kReadRows; ++i) {
    offset += data->ParseStepLine(rows[firstRow + i], offset);
  }
  return kStepLinesRead;
}

// Compatible exactly when both SV codes lie in the same band.
int CBackupFileRw::IsIncompatible(const CFileBind& data, int controllerSvCode) const {
  if (controllerSvCode == kNoSvCode) return 1;
  const int fileSvCode = data.GetSvCode();
  constexpr int bandCount = static_cast<int>(sizeof(kBands) / sizeof(kBands[0]));
  int k = 0;
  while (k < bandCount && !(kBands[k].lowestController <= controllerSvCode &&
                            kBands[k].lowestFile <= fileSvCode)) {
    ++k;
  }
  if (k == bandCount) return 1;
  if (k == 0) return 0;
  const bool below = controllerSvCode < kBands[k - 1].lowestController &&
                     fileSvCode < kBands[k - 1].lowestFile;
  return below ? 0 : 1;
}
