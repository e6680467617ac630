#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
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
//
// The read-backs wait 100 ms before each next read request. The wait runs on
// a single-shot timer: the window keeps repainting and Cancel acts at once;
// an ended exchange leaves the pending timer without effect.
class CDlgCnffile : public CDialogCom {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 135;
  // Dialog result codes: 1 Back, 2 Escape/close box, 3 controller refused (WM_RTN_TOP posted).
  static constexpr int kResultBack = 1;
  static constexpr int kResultClosed = 2;
  static constexpr int kResultRefused = 3;

  // Controls.
  static constexpr int kIdActProduct = 1000;
  static constexpr int kIdWrite = 1032;
  static constexpr int kIdVersion = 1034;
  static constexpr int kIdCtrlProduct = 1035;
  static constexpr int kIdContent = 1038;
  static constexpr int kIdBack = 1039;

  // The wait before each read-back request.
  static constexpr std::chrono::milliseconds kReadBackWait{100};

  explicit CDlgCnffile(QWidget* parent = nullptr);
  ~CDlgCnffile() override;

  // The WriteRequest. paramImage: 768 bytes (the dialog writes byte 25, 476-479 into it);
  // stepImage: 2048 bytes. Both stay owned by the caller and alive while the dialog runs.
  void SetData(int contentRow, std::uint8_t* paramImage, std::uint8_t* stepImage,
               std::uint8_t finalLow0C, const std::string& productNo,
               const std::string& secondText, const std::string& version);
  CFileBind& GetFileBind();
  // The images that SetData handed over.
  const std::uint8_t* GetParamImage() const { return paramImage_; }
  const std::uint8_t* GetStepImage() const { return stepImage_; }
  // Texts of WriteContent rows 0..2 at positions 0..2, position 0 selected.
  static void FillWriteContentCombo(IComboList& combo);
  static std::string GetWriteContentText(int row);

  // The date code of a local date: its YYMM digits read as a hexadecimal number.
  static std::uint16_t DateCodeOf(const std::tm& local);
  // The clock the date code is taken from; an empty one is the system clock.
  using Clock = std::function<std::time_t()>;
  static void SetClock(Clock clock);

  // The Write button: runs the whole sequence when no exchange runs.
  void OnBnClickedWrite();

  void OnRecvData(SendStatus* status) override;
  void OnSending(int index, int attempt) override;
  // Ends the exchange and the progress window; reports no SV number.
  void EndComm() override;

 protected:
  bool OnInitDialog() override;
  // Escape and the close box: ends a running exchange, then the dialog with 2.
  void OnClose() override;

 private:
  using ReplyHandler = void (CDlgCnffile::*)(const SendStatus&, bool last);
  struct GroupHandler {
    int group;
    ReplyHandler handler;
  };
  static const GroupHandler kHandlers[];

  void ShowData();
  void SetTexts();
  void StampDate();
  void SetAplNo();
  int SetProgress(int index, int attempt);
  void StartClosingStep();
  void OnWriteFinished();
  void OnBack();
  const WriteContent* Content() const;
  bool WritesParams() const;
  bool WritesSteps() const;

  // Starts a group on the running exchange and remembers it.
  void Run(int group, int show, int textId, const std::uint8_t* data);

  // Replies, by running group.
  void OnCheckReply(const SendStatus& status, bool last);
  void OnMarkReply(const SendStatus& status, bool last);
  void OnDateCodeReply(const SendStatus& status, bool last);
  void OnParamWriteReply(const SendStatus& status, bool last);
  void OnReadBackReply(const SendStatus& status, bool last);
  void OnEncClrReply(const SendStatus& status, bool last);
  void OnFinalMarkReply(const SendStatus& status, bool last);
  void OnStepWriteReply(const SendStatus& status, bool last);

  // The paced read-backs: the action after the wait that follows a reply.
  void OnReadBackWaitOver();
  void OnPaceTimer();

  CFileBind fileBind_;
  int contentRow_ = 0;
  std::uint8_t* paramImage_ = nullptr;
  std::uint8_t* stepImage_ = nullptr;
  std::string productNo_;
  std::string secondText_;  // kept, shown nowhere
  std::string version_;
  int encClr_ = 0;

  int group_ = 0;             // the running group, 0 when idle
  bool lastReplied_ = false;  // the reply that started the wait was its group's last
  std::chrono::steady_clock::time_point repliedAt_{};
  QTimer* paceTimer_;         // child of the dialog
};
