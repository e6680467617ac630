#pragma once

#include <string>

#include "data/CBparamRw.h"
#include "operations/CAlertImg.h"
#include "platform/DialogBase.h"
#include "platform/QtComboList.h"
#include "shell/CComboPrdCtrl.h"

class CPageFunc;

// The actuator selection, where a write by selecting the actuator begins.
// The operator finds the model text by conditions (series, size, motor
// mounting, lead, stroke) or by a product-number pattern, picks a parameter
// version among the referred parameter files that suit the controller's SV
// number, and the write content. Next reads the model's column of the
// referred files into the reader's images and opens the write confirmation
// on them. Enter and Escape do nothing; Back ends with 1, the close box with
// 2, a controller refused in a nested dialog with 3.
class CDlgSelAct : public DialogBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 136;
  static constexpr int kResultBack = 1;
  static constexpr int kResultToTop = 3;

  // Control ids.
  static constexpr int kIdPicture = 1011;
  static constexpr int kIdModeCondition = 1012;
  static constexpr int kIdModeProductNo = 1013;
  static constexpr int kIdSeries = 1014;
  static constexpr int kIdSize = 1015;
  static constexpr int kIdController = 1016;
  static constexpr int kIdMounting = 1017;
  static constexpr int kIdLead = 1018;
  static constexpr int kIdStroke = 1019;
  static constexpr int kIdSearchGroup = 1020;
  static constexpr int kIdSeriesLabel = 1021;
  static constexpr int kIdControllerLabel = 1022;
  static constexpr int kIdMountingLabel = 1023;
  static constexpr int kIdLeadLabel = 1024;
  static constexpr int kIdStrokeLabel = 1025;
  static constexpr int kIdParamGroup = 1026;
  static constexpr int kIdVersionLabel = 1027;
  static constexpr int kIdColumns = 1028;
  static constexpr int kIdCondResults = 1030;
  static constexpr int kIdSeekCondition = 1031;
  static constexpr int kIdProductNoResults = 1032;
  static constexpr int kIdSeekProductNo = 1033;
  static constexpr int kIdProductNo = 1034;
  static constexpr int kIdVersions = 1035;
  static constexpr int kIdCommSetting = 1037;
  static constexpr int kIdContent = 1038;
  static constexpr int kIdBack = 1039;
  static constexpr int kIdNext = 1040;
  static constexpr int kIdTrackMounting = 1041;
  static constexpr int kIdTrackLead = 1042;
  static constexpr int kIdTrackSize = 1043;
  static constexpr int kIdTrackStroke = 1044;
  static constexpr int kIdFoundSeries = 1045;
  static constexpr int kIdFoundSizes = 1046;
  static constexpr int kIdContentGroup = 1047;
  static constexpr int kIdCautionLabel = 1048;
  static constexpr int kIdCautionText = 1049;

  // The text shown as the second product text of a write by actuator.
  static constexpr const char* kSecondProductText = "QANV";

  // svNo: the controller's SV number in hundredths (0xFFFF: none read);
  // page: the Function page that opens the dialog, its parent window.
  CDlgSelAct(int svNo, CPageFunc* page);
  ~CDlgSelAct() override;

  // ---- opening ----
  void SetControlTexts();
  void InitProductCombos();
  void ClearParamVersionCombo();
  void InitControllerCombo();
  void ClearResultCombos();

  // ---- lists and modes ----
  void RefreshProductLevel(CComboPrdCtrl& tracking);
  void SetSearchMode(int mode);
  void UpdateNextButton();
  // Refills the version list and the column list for the model list's
  // selected model of the series that `series` shows; returns the family.
  std::string FillParamVersionCombo(const IComboList& series, const IComboList& models, IComboList& columns);
  // Reads the referred files that the content row needs at the column into
  // the reader's images: 0 when they read, 1 (after message 1307) when not.
  int CheckDataFiles(int row, int column, const std::string& family, const IComboList& models);

  // ---- handlers ----
  void OnCbnSelchangeProduct(int id);
  void OnBnClickedSearchMode();
  void OnBnClickedSeekCondition();
  void OnBnClickedSeekProductNo();
  void OnCbnSelchangeCondResult();
  void OnCbnSelchangeProductNoResult();
  void OnBnClickedCommSetting();
  void OnBnClickedNext();

  KeyAction PreTranslateKey(int qtKey) override;

  int GetSvNo() const { return svNo_; }
  int GetSearchMode() const { return searchMode_; }
  const std::string& GetFamilyText(int mode) const { return familyText_[mode == 1 ? 1 : 0]; }
  CBparamRw& Reader() { return reader_; }

 protected:
  bool OnInitDialog() override;

 private:
  // A tracking list and the hidden control that shows its entries and choice.
  struct TrackedList {
    CComboPrdCtrl CDlgSelAct::*list;
    int hiddenId;
  };
  // In the order of their refresh: size, lead, mounting, stroke.
  static const TrackedList kTracked[4];

  QtComboList List(int id) const;
  // Refreshes the four tracking lists in their order.
  void RefreshProductLevels();
  IComboList& ModelList(int mode);

  // Visible lists.
  QtComboList series_;
  QtComboList size_;
  QtComboList controller_;
  QtComboList mounting_;
  QtComboList lead_;
  QtComboList stroke_;
  QtComboList condResults_;
  QtComboList productNoResults_;
  QtComboList versions_;
  QtComboList content_;
  // Hidden lists that run beside visible ones.
  QtComboList columns_;
  QtComboList foundSeries_;
  QtComboList foundSizes_;

  int searchMode_ = 0;
  CAlertImg picture_;
  CComboPrdCtrl seriesList_;
  CComboPrdCtrl trackStroke_;
  CComboPrdCtrl trackLead_;
  CComboPrdCtrl trackMounting_;
  CComboPrdCtrl trackSize_;
  CBparamRw reader_;
  std::string familyText_[2];
  int svNo_;
  CPageFunc* page_;
};
