#pragma once

#include <string>

#include "operations/CAlertImg.h"
#include "platform/DialogBase.h"
#include "platform/QtComboList.h"

// The write from a backup file: the operator picks a backup file and the
// write content; Next reads the file into the data set of a new write
// confirmation and opens it on the file's images. The SV number the dialog
// was opened with decides which files suit the controller. Enter and Escape
// do nothing; Back ends with 0, the close box with 2, a controller refused in
// a nested dialog with 3.
class CDlgReadfile : public DialogBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 131;
  static constexpr int kResultBack = 0;
  static constexpr int kResultToTop = 3;

  // Control ids.
  static constexpr int kIdContent = 1001;
  static constexpr int kIdPicture = 1011;
  static constexpr int kIdPath = 1029;
  static constexpr int kIdRef = 1030;
  static constexpr int kIdCommSetting = 1031;
  static constexpr int kIdNext = 1032;
  static constexpr int kIdBack = 1039;
  static constexpr int kIdFileGroup = 1050;
  static constexpr int kIdCommGroup = 1051;
  static constexpr int kIdContentGroup = 1052;
  static constexpr int kIdCautionLabel = 1053;
  static constexpr int kIdCautionText = 1054;

  // Step data alone are written whatever SV number the file was made with.
  static constexpr int kRowStepDataOnly = 2;

  // svNo: the controller's SV number in hundredths (0xFFFF: none read).
  CDlgReadfile(int svNo, QWidget* parent);
  ~CDlgReadfile() override;

  void SetControlTexts();

  void OnBnClickedRef();
  void OnBnClickedNext();
  void OnBnClickedCommSetting();
  void OnBnClickedBack();

  KeyAction PreTranslateKey(int qtKey) override;

  const std::string& GetFilePath() const { return filePath_; }
  int GetSvNo() const { return svNo_; }

 protected:
  bool OnInitDialog() override;

 private:
  QtComboList content_;
  CAlertImg picture_;
  std::string filePath_;
  int svNo_;
};
