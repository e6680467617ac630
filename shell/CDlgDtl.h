#pragma once

#include <memory>
#include <string>

#include "operations/CDialogCom.h"
#include "platform/QtComboList.h"

class CFileBind;
class QLineEdit;

// The maker setup, reached through the access code. It stores the option to
// clear the encoder adjustment after a write (ENC_CLR), and creates a backup
// file straight from the referred data for a typed product number and a
// parameter version, without any controller. It is a communicating dialog by
// descent but never starts an exchange.
//
// The product field completes what is typed with the first catalogue model
// that begins with it, the completed tail selected so that further typing
// replaces it. Backspace first puts back the text as typed; Enter takes the
// field's text as typed; Escape does nothing (the close box ends with 2).
class CDlgDtl : public CDialogCom {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 142;
  static constexpr int kIdColumns = 1017;     // hidden: the model's column for each version
  static constexpr int kIdController = 1016;
  static constexpr int kIdVersion = 1015;
  static constexpr int kIdSeries = 1045;      // hidden: series code of each listed model
  static constexpr int kIdSize = 1046;        // hidden: size code of each listed model
  static constexpr int kIdProduct = 1014;
  static constexpr int kIdEncClr = 1070;
  static constexpr int kIdSave = 1069;
  static constexpr int kIdCreate = 1071;
  static constexpr int kSvFilterAll = 0xFFFE;

  explicit CDlgDtl(QWidget* parent = nullptr);
  ~CDlgDtl() override;

  void OnRecvData(SendStatus* status) override;

  void SetControlTexts();
  void LoadEncClrOption();
  void InitProductCombo();
  void ClearParamVersionCombo();
  void InitControllerCombo();

  void OnBnClickedSave();
  void OnCbnEditchangeProduct();
  void OnCbnKillfocusProduct();
  void UpdateProductCombo(const std::string& typed);
  void FillParamVersionCombo();

  void OnBnClickedCreate();
  // Reads the chosen version's referred files at `column` into the data set;
  // 0 when both gave data, 1 after message 1307.
  int LoadReferredData(int column, const std::string& family, const IComboList& product);
  void SaveBackupFile(const std::string& defaultName);

  const std::string& GetTypedText() const { return typed_; }
  const CFileBind& GetFileBind() const { return *data_; }

  KeyAction PreTranslateKey(int qtKey) override;

 protected:
  bool OnInitDialog() override;
  // The window's end only: there is no exchange to end and no SV number to report.
  void OnDestroy() override;

 private:
  QLineEdit* ProductEdit() const;
  // The prompt, while nothing has been typed, is selected when the field
  // takes the focus, so that typing replaces it.
  void SelectUntouchedPrompt();
  // Backspace: the field back to the text as typed, caret at its end.
  void RestoreTypedText();

  QtComboList columns_;
  QtComboList controller_;
  QtComboList versions_;
  QtComboList series_;
  QtComboList sizes_;
  QtComboList product_;
  std::unique_ptr<CFileBind> data_;
  std::string typed_;       // the product text as last typed
  bool updating_ = false;   // the product list is being rebuilt
  int svFilter_ = kSvFilterAll;
  QMetaObject::Connection focusWatch_;
};
