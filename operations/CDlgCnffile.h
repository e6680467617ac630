#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "data/CFileBind.h"
#include "operations/CDialogCom.h"
#include "operations/WriteContent.h"

class IComboList;
class QTimer;

// The write confirmation: shows what is about to be written and, on Write,
// checks the controller, marks register 0x000C, stamps the date code, writes
// and reads back the parameter area, optionally clears the encoder
// adjustment, writes the final value of register 0x000C and writes and reads
// back the 64 step records.
class CDlgCnffile : public CDialogCom {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 135;
  // Dialog result codes: 1 Back, 2 Escape/close box, 3 controller refused (WM_RTN_TOP posted).
  static constexpr int kResultBack = 1;
  static constexpr int kResultClosed = 2;
  static constexpr int kResultRefused = 3;

  explicit CDlgCnffile(QWidget* parent = nullptr);
  ~CDlgCnffile() override;

  // The WriteRequest. paramImage: 768 bytes (the dialog writes byte 25, 476-479 into it);
  // stepImage: 2048 bytes. Both stay owned by the caller and alive while the dialog runs.
  void SetData(int contentRow, std::uint8_t* paramImage, std::uint8_t* stepImage,
               std::uint8_t finalLow0C, const std::string& productNo,
               const std::string& secondText, const std::string& version);
  CFileBind& GetFileBind();
  // Texts of WriteContent rows 0..2 at positions 0..2, position 0 selected.
  static void FillWriteContentCombo(IComboList& combo);
  static std::string GetWriteContentText(int row);

  // The date code of a local date: YYMM read as a hexadecimal number.
  static std::uint16_t DateCodeOf(const std::tm& local);
  // The clock the date code is taken from (tests set a fixed one; empty: the system clock).
  using Clock = std::function<std::time_t()>;
  static void SetClock(Clock clock);

  // The Write button.
  void OnBnClickedWrite();

  void OnRecvData(SendStatus* status) override;
  void OnSending(int index, int attempt) override;
  void EndComm() override;

 protected:
  bool OnInitDialog() override;
  void OnClose() override;
  void OnDestroy() override;

 private:
  void ShowData();
  void SetTexts();
  void StampDate();
  void SetAplNo();
  int SetProgress(int index, int attempt);
  void StartClosingStep();
  void OnWriteFinished();
  void OnBack();
  const WriteContent& Content() const;

  CFileBind fileBind_;
  int contentRow_ = 0;
  std::uint8_t* paramImage_ = nullptr;
  std::uint8_t* stepImage_ = nullptr;
  std::string productNo_;
  std::string secondText_;
  std::string version_;
  int encClr_ = 0;
};
