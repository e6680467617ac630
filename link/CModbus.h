#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "link/CComport.h"
#include "link/CTimer.h"
#include "link/ModbusFrame.h"
#include "link/OwedReplies.h"
#include "link/SendStatus.h"
#include "link/TransmissionBudget.h"
#include "platform/IMessageDispatcher.h"

// The Modbus RTU master: runs one exchange with the controller, one request
// of a request group at a time. A request is given up after three of its
// transmissions got no usable reply (TransmissionBudget).
// Every send attempt is reported with WM_SENDING and every good reply with
// WM_RECV_DATA, both sent to the main window (wParam: a SendStatus valid
// while the message is handled; lParam: the owner). A message is delivered
// only while the exchange that produced it is still running: once the UI
// thread has stopped or deleted it, pending notices of it are dropped. A
// write or echo reply is good only when it repeats the request's fields; one
// that repeats another request's answers an earlier one and is hunted over.
//
// Replies owed to earlier transmissions: a transmission that got no reply
// may still be answered, however late, and a read reply tells nothing of the
// registers it holds. After a request that left such replies owed, the next
// transmission waits until they have come or the line has stayed quiet for
// twice the reply time-out. Owed replies are counted by their form (a read's
// byte count, a write's or echo's fields); every frame beyond the current
// request's transmissions pays off one of its form, and so does a reply cut
// off by the next transmission; a transmission throws no input away unread,
// so no reply that came stays owed. While a form is owed, a reply of that
// form may be a late one: it is held until the line has been quiet for a
// tenth of the reply time-out after it, and taken only when another frame
// that the request got is alike (a late reply and the request's own are
// not); otherwise the request goes out again, and that transmission uses up
// none of the request's budget when the held reply was good. Requests whose
// replies look like none that are owed go on as usual.
// Neither the drain nor a hold outlasts a few reply time-outs, also on a
// line that never falls quiet.
//
// Threads: the UI thread constructs, selects groups, sends, stops and deletes;
// the receive thread assembles replies; the timer thread handles time-outs.
// Their shared state is guarded by one short lock that is never held while a
// message is handled; only the UI thread deletes an exchange.
class CModbus {
 public:
  // The attempt number of WM_SENDING when a request is given up.
  static constexpr std::uint32_t kGiveUpAttempt = TransmissionBudget::kMaxUnanswered;

  // Becomes the active exchange, discards the port's pending input and starts
  // the receive thread; sends nothing.
  CModbus(void* owner, CComport* port, PortHandle handle, std::uint32_t slaveId, std::uint32_t group);
  virtual ~CModbus();
  CModbus(const CModbus&) = delete;
  CModbus& operator=(const CModbus&) = delete;

  // Ends the exchange without deleting it: no reply is taken, no time-out
  // fires, the receive thread stops, and nothing more is sent or reported.
  void Stop();
  // Selects a group: request index, attempt count and register offset 0.
  void SetRequestGroup(std::uint32_t group);
  void SetDataPointer(const std::uint8_t* data);
  void StartWithData(const std::uint8_t* data);
  void StartWithOffset(std::int32_t offset);
  void SendNext();
  // Sends the current request (or gives it up when its budget is spent) and
  // reports it with WM_SENDING. Does nothing while a reply is awaited or
  // held, or after a send error. While replies owed to earlier transmissions
  // of the last request may still come, the send waits until they have come
  // or the line has stayed quiet for twice the reply time-out; it then goes
  // out on the thread that saw the line drained.
  void SendCurrent();

  // The receive thread's byte callback: to the active exchange, else dropped.
  static void RxByteThunk(std::uint8_t byte);
  // The port is about to close: an exchange still running on it ends as if
  // stopped, so that no thread writes to a closed port.
  static void PortClosing(PortHandle handle);

  // Standard Modbus CRC-16 (0xFFFF, reflected 0xA001), computed bit by bit.
  static std::uint16_t Crc16(const std::uint8_t* data, std::size_t length);
  // Splits the data of a read reply into item values by the register map,
  // from the item at startRegister. False when the register starts no item
  // or the items do not fit the byte count.
  static bool DecodeReadData(SendStatus& status, std::uint32_t startRegister, const std::uint8_t* data,
                             std::uint32_t byteCount);

  static MessageId SendingMessage();   // WM_SENDING
  static MessageId RecvDataMessage();  // WM_RECV_DATA

 private:
  struct Notice;
  using Clock = std::chrono::steady_clock;

  Notice TransmitLocked();
  void StopLocked();
  bool BuildRequest(ModbusFrame& frame);
  bool WriteRequest(const ModbusFrame& frame);
  bool OnRxByteLocked(std::uint8_t byte, std::optional<Notice>& notice);
  bool OnFrameLocked(const ModbusFrame& frame, std::optional<Notice>& notice);
  bool RepeatsAnotherRequest(const ModbusFrame& frame) const;
  OwedReplies::Form ReplyForm() const;
  void CountFrameLocked();
  void CountUnderwayFrameLocked();
  void LeaveRequestLocked();
  bool OnOwedFrameLocked(std::optional<Notice>& notice);
  bool OnReplyLocked(std::optional<Notice>& notice);
  bool QuietForLocked(std::chrono::milliseconds needed, std::chrono::milliseconds limit);
  bool OnQuietLineLocked(std::optional<Notice>& notice);
  bool EndDrainLocked(std::optional<Notice>& notice);
  void HoldReplyLocked();
  bool EndHoldLocked(std::optional<Notice>& notice);
  void KeepCandidateLocked(const ModbusFrame& frame);
  bool IsConfirmedLocked(const ModbusFrame& frame) const;
  void ArmTimerLocked(std::chrono::milliseconds delay);
  void DisarmTimerLocked();
  Notice MakeNotice(MessageId message) const;
  void ClearAssembly();
  // The expiry of one arming of the timer of one exchange.
  static void OnTimeoutThunk(std::uint64_t serial, std::uint64_t ticket);
  static void Deliver(const Notice& notice);

  std::int32_t registerOffset_ = 0;
  std::uint32_t group_;
  TransmissionBudget budget_;
  std::uint32_t requestIndex_ = 0;
  const std::uint32_t slaveId_;
  std::uint32_t functionCode_ = 0;
  std::uint32_t expectedBytes_ = 0;
  const PortHandle handle_;
  void* const owner_;
  CComport* const port_;
  CTimer timer_;
  ModbusFrame reply_;
  std::uint32_t replyIndex_ = 0;
  SendStatus status_;
  const std::uint8_t* writeData_ = nullptr;
  IMessageDispatcher* const mainWindow_;
  std::atomic<bool> awaitingReply_{false};
  std::uint64_t serial_ = 0;       // this exchange's number in the process
  std::uint64_t timerTicket_ = 0;  // number of the timer's last arming; an older expiry does nothing
  std::uint8_t requestFields_[4] = {};  // what a write or echo reply repeats of the request
  // Transmissions of the current request, and the complete replies that came
  // for them; each transmission is answered at most once.
  std::uint32_t written_ = 0;
  std::uint32_t answered_ = 0;
  // Replies still owed to transmissions of requests left behind; whether the
  // line is being drained before the next transmission, and whether a send
  // waits for the drain's end; when the drain or the hold began, and the time
  // of the last byte while draining or holding.
  OwedReplies owed_;
  bool draining_ = false;
  bool sendWaiting_ = false;
  Clock::time_point waitBegan_{};
  Clock::time_point lastByteAt_{};
  // A reply of an owed form: held until the line is quiet after it (another
  // frame of its form meanwhile refutes it, unless one of the two is
  // confirmed), and confirmed by another frame alike that the request got.
  static constexpr std::uint32_t kMaxCandidates = 2 * TransmissionBudget::kMaxTransmissions;
  bool holding_ = false;
  bool heldRefuted_ = false;
  bool heldConfirmed_ = false;
  ModbusFrame held_;
  ModbusFrame candidates_[kMaxCandidates];  // good frames of the request's form while its form is owed
  std::uint32_t candidateCount_ = 0;
  bool stopped_ = false;
  bool failed_ = false;  // a send error was reported: nothing more is sent or taken
};
