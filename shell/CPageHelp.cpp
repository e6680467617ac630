/*
 * Reads the controller's SV number over the link and shows it, and updates the referred data files
 * from a folder the operator picks. OnBnClickedReadSvNo starts the exchange, and OnRecvData stores
 * the number and ends it. The update runs browse, confirm, scan, copy: RecogniseFile derives each
 * file's kind, SV number, family and controller row, and CopyDataFiles maps each record to its
 * folder through GetDestFolder and writes it with CopyReplacing.
 */
#include "shell/CPageHelp.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "data/CDfnSeries.h"
#include "data/CFileCmn.h"
#include "data/CVersion.h"
#include "link/RequestGroupIds.h"
#include "link/SendStatus.h"
#include "platform/FileFind.h"
#include "platform/FileReplacer.h"
#include "platform/IPrompt.h"
#include "platform/StringTable.h"

using namespace RequestGroupIds;

namespace {

constexpr ControlText kTexts[] = {
    {1062, 209},  // Software Version
    {1063, 210},  // Referred data Ver.
    {1064, 211},  // Controller SV number
    {CPageHelp::kIdReadSvNo, 212},
    {1065, 213},  // Update the data file
    {CPageHelp::kIdUpdate, 214},
};

constexpr int kTitlePickFolder = 1704;
constexpr int kMsgConfirmUpdate = 1705;
constexpr int kMsgCompleted = 1706;
constexpr int kMsgFailed = 1707;
constexpr int kMsgUpdateAgain = 1708;

// Extensions of the data files by kind, and the marker before the controller code.
struct KindRow {
  const char* extension;
  const char* marker;
};
// A row's index is the kind number: GetFileKind returns it and ParseFamilyFromName indexes with
// it, so kKindOther (2) is one past the last row and the rows must keep this order.
constexpr KindRow kKinds[] = {{".vmp", "_para("}, {".vms", "_step("}};

// Copies `source` over `target` as a whole: the copy is made beside the
// target and takes its name only when complete, so the target is either the
// earlier file or the whole new one.
bool CopyReplacing(const std::string& source, const std::string& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  // The loop also writes the last short chunk: for 70,000 bytes the second read fails with gcount
  // 4,464, which is still written, and gcount 0 ends the loop. A short fwrite or a read error
  // makes the writer return false.
  return static_cast<bool>(FileReplacer::Replace(target, [&in](std::FILE* out) {
    char buffer[64 * 1024];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      const auto got = static_cast<std::size_t>(in.gcount());
      if (std::fwrite(buffer, 1, got, out) != got) return false;
    }
    return !in.bad();
  }));
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

CPageHelp::CPageHelp(QWidget* parent) : CDialogCom(kTemplateId, parent) {
  OnClicked(kIdReadSvNo, [this] { OnBnClickedReadSvNo(); });
  OnClicked(kIdUpdate, [this] { OnBnClickedUpdate(); });
}

bool CPageHelp::OnInitDialog() {
  SetItemText(kIdSvNo, svText_);
  ShowSoftwareVersion();
  SetControlTexts();
  return true;
}

void CPageHelp::ShowSoftwareVersion() { SetItemText(kIdVersion, "Ver." + CVersion().GetVersionString()); }

void CPageHelp::SetControlTexts() {
  SetItemTexts(kTexts);
}

// ---- the SV number ----

void CPageHelp::OnBnClickedReadSvNo() {
  if (GetModbus()) return;  // a reading is on the line
  BeginComm(kGroupReadSv, 0, std::string());
}

void CPageHelp::OnRecvData(SendStatus* status) {
  // The number arrives as two bytes, high first, and only the low 8 bits of each value count:
  // values 0x01 and 0x2C give 300, shown as "SV 3.00".
  const int sv = static_cast<int>(((status->values[0] & 0xFFu) << 8) | (status->values[1] & 0xFFu));
  SetItemText(kIdSvNo, FormatSvText(sv));
  svNo_ = sv;
  EndComm();  // reports the number to the Function page
}

std::string CPageHelp::FormatSvText(int svNo) {
  // The division is done in float, then widened to double for two fixed decimals: 250 gives 2.5
  // and "2.50".
  const float quotient = static_cast<float>(svNo) / 100.0f;
  char digits[64];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, static_cast<double>(quotient), std::chars_format::fixed, 2);
  return "SV " + std::string(digits, result.ptr);
}

// ---- the update of the referred data set ----

void CPageHelp::OnBnClickedUpdate() {
  std::string folder = BrowseForDataFolder();
  if (folder.empty()) return;
  if (folder.back() != '/') folder += '/';
  if (ShowMessage(kMsgConfirmUpdate, MbIcon::Question, MbButtons::YesNo, MbResult::No) != MbResult::Yes) return;
  std::vector<DataFileInfo> table;
  ScanDataFolder(folder, &table);
  // CopyDataFiles returns 1 on any failure, so this branch is the failure; a folder with no
  // recognised file leaves the table empty and reports completion.
  if (CopyDataFiles(folder, table)) {
    const std::string text = StringTable::Load(kMsgFailed) + "\n" + StringTable::Load(kMsgUpdateAgain);
    ShowMessageText(text, kMsgFailed, MbIcon::Warning);
  } else {
    ShowMessage(kMsgCompleted, MbIcon::Information);
  }
}

std::string CPageHelp::BrowseForDataFolder() {
  IPrompt* prompt = GetPrompt();
  std::string folder;
  if (!prompt || !prompt->BrowseFolder(StringTable::Load(kTitlePickFolder), &folder)) return {};
  return folder;
}

int CPageHelp::ScanDataFolder(const std::string& folder, std::vector<DataFileInfo>* table) {
  for (const FileFind::Entry& entry : FileFind::Find(folder + "*.*")) {
    DataFileInfo info;
    if (!entry.isDirectory && RecogniseFile(entry.name, &info)) table->push_back(info);
  }
  return static_cast<int>(table->size());
}

bool CPageHelp::RecogniseFile(const std::string& name, DataFileInfo* info) {
  // Kind comes first because the family parse needs the kind's marker; the first failed check
  // rejects the name and leaves info partly filled.
  info->kind = GetFileKind(name);
  if (info->kind == kKindOther) return false;
  info->name = name;
  info->svNumber = ParseSvFromName(name);
  // Zero or less rejects a name with no "_SV", no ")" after it, no leading digits, or a negative
  // number.
  if (info->svNumber <= 0) return false;
  info->family = ParseFamilyFromName(name, info->kind);
  if (info->family == CDfnSeries::kFamilyNone) return false;
  info->controller = ParseControllerFromName(name);
  return true;
}

int CPageHelp::GetFileKind(const std::string& name) {
  const size_t dot = name.rfind('.');
  // Only the last dot counts, and the case must match: "a.b.vmp" is kind 0, while "a.VMP" and a
  // name with no dot are kKindOther.
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  for (int kind = 0; kind < 2; ++kind)
    if (extension == kKinds[kind].extension) return kind;
  return kKindOther;
}

int CPageHelp::ParseSvFromName(const std::string& name) {
  const size_t sv = name.find("_SV");
  if (sv == std::string::npos) return 0;
  const size_t close = name.find(')', sv + 3);
  if (close == std::string::npos) return 0;
  // As atoi reads it, with an overflow held at the int's limits.
  const long value = std::strtol(name.substr(sv + 3, close - sv - 3).c_str(), nullptr, 10);
  // strtol stops at the first non-digit, so "_SV250a)" gives 250; long may be wider than int,
  // hence the clamp: "_SV99999999999)" gives INT_MAX.
  return static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
}

int CPageHelp::ParseFamilyFromName(const std::string& name, int kind) {
  if (kind < 0 || kind > 1) return CDfnSeries::kFamilyNone;
  const size_t marker = name.find(kKinds[kind].marker);
  if (marker == std::string::npos) return CDfnSeries::kFamilyNone;
  return CDfnSeries::FindFamily(name.substr(0, marker));
}

int CPageHelp::ParseControllerFromName(const std::string& name) {
  const size_t open = name.find('(');
  const std::string text = open == std::string::npos ? name : name.substr(open + 1);
  int row = 0;
  // The first code that starts the text wins; with no match the loop ends at the row count, the
  // first row whose code is empty.
  for (std::string code; !(code = CDfnSeries::GetCtrlCodeAt(row)).empty(); ++row)
    if (text.compare(0, code.size(), code) == 0) return row;
  return row;
}

std::string CPageHelp::GetDestFolder(const DataFileInfo& record) {
  const std::string pattern = CDfnSeries::GetCtrlPattern(record.controller);
  if (pattern.empty()) return {};
  return CFileCmn::GetDataFolder(CDfnSeries::GetFamilyName(record.family), pattern);
}

int CPageHelp::CopyDataFiles(const std::string& folder, const std::vector<DataFileInfo>& table) {
  int failed = 0;
  for (const DataFileInfo& record : table) {
    const std::string destination = GetDestFolder(record);
    // This short-circuits: no copy is tried when the destination is empty or is not an existing
    // folder, and no folder is created.
    const bool copied = !destination.empty() && IsFolder(destination) &&
                        CopyReplacing(folder + record.name, destination + record.name);
    if (!copied) failed = 1;
  }
  return failed;
}
