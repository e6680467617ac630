#pragma once

#include <string>
#include <vector>

#include "operations/CDialogCom.h"
#include "shell/DataFileInfo.h"

// The Help tab's page (template 134): the program's version, the reading of
// the controller's SV number (group 4), and the update of the referred data
// set from a folder the operator picks.
//
// The update copies every data file it recognises by name into the existing
// data folder of its controller code and family (System/Data/<code>_<family>/),
// replacing a file of the same name; files it does not recognise are skipped.
// No folder is created and nothing is deleted. Each copy is made beside its
// target and then takes the target's name, so a failed copy never leaves a
// partial data file where a good one stood.
class CPageHelp : public CDialogCom {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 134;
  static constexpr int kIdSvNo = 1034;
  static constexpr int kIdVersion = 1035;
  static constexpr int kIdReadSvNo = 1033;
  static constexpr int kIdUpdate = 1036;
  static constexpr int kKindOther = 2;

  explicit CPageHelp(QWidget* parent = nullptr);

  void ShowSoftwareVersion();
  void SetControlTexts();

  // ---- the SV number ----
  void OnBnClickedReadSvNo();
  void OnRecvData(SendStatus* status) override;
  // "SV %.2f" of svNo / 100 computed in single precision.
  static std::string FormatSvText(int svNo);

  // ---- the update of the referred data set ----
  void OnBnClickedUpdate();
  // The folder picker (title: string 1704); the chosen folder, or empty.
  static std::string BrowseForDataFolder();
  // Every data file of `folder` (ending with "/") recognised by its name, in
  // the search's order; other entries are skipped. Returns the count.
  static int ScanDataFolder(const std::string& folder, std::vector<DataFileInfo>* table);
  // Fills `info` from a file name; false when the name is not a data file's.
  static bool RecogniseFile(const std::string& name, DataFileInfo* info);
  // 0 ".vmp", 1 ".vms" (exact case), kKindOther for any other extension.
  static int GetFileKind(const std::string& name);
  // The number between the first "_SV" and the ")" after it, as atoi reads it; 0 when none.
  static int ParseSvFromName(const std::string& name);
  // The family index of the text before "_para(" (kind 0) or "_step(" (kind 1);
  // CDfnSeries::kFamilyNone when none.
  static int ParseFamilyFromName(const std::string& name, int kind);
  // The row of the controller code that the text after the first "(" begins
  // with; the row count (1) when none does.
  static int ParseControllerFromName(const std::string& name);
  // The data folder of a record; empty when its controller has no row.
  static std::string GetDestFolder(const DataFileInfo& record);
  // Copies every record from `folder` to its data folder; 1 when any copy
  // failed (the others are still made), else 0.
  static int CopyDataFiles(const std::string& folder, const std::vector<DataFileInfo>& table);

 protected:
  bool OnInitDialog() override;

 private:
  std::string svText_ = "---";  // the SV field's first text
};
