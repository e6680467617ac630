#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "link/CComport.h"
#include "link/CTimer.h"
#include "link/ModbusFrame.h"
#include "link/OwedReplies.h"
#include "link/SendStatus.h"
#include "platform/IMessageDispatcher.h"

// The Modbus RTU master: runs one exchange with the controller, one request
// of a request group at a time; each request goes out at most three times.
// Every send attempt is reported with WM_SENDING and every good reply with
// WM_RECV_DATA, both sent to the main window (wParam: a SendStatus valid
// while the message is handled; lParam: the owner). A message is delivered
// only while the exchange that produced it is still running: once the UI
// thread has stopped or deleted it, pending notices of it are dropped.
//
// Stale replies: a transmission that got no reply in time may still be
// answered later, and a read reply tells nothing of the registers it holds.
// The line's book (OwedReplies) keeps every unanswered transmission, across
// exchanges; a reply is the current request's only when no earlier entry of
// its form can claim it. A write or echo reply is told apart by the fields
// it repeats. A reply underway when the request goes out again is not cut
// off: it began before that transmission and answers an earlier one.
//
// The sync: before a request goes out while the book still owes another
// request's reply that carries values, an echo goes out, and the request
// waits for its reply (the echo, or an exception to it). Each transmission
// of a sync carries test data of its own, never the echo test's, so that
// its reply answers no other transmission: not another sync's, nor the echo
// test's after the port was opened again. The controller answers in order,
// so that reply settles every transmission before it, and the values owed
// from before the port was last closed or retuned, which no echo test's
// reply settles. The sync goes out again when the line has stayed quiet for
// the book's quiet period (each owed reply starts it again); after three
// such periods in a row the request is given up. A sync that went out more
// than once has the replies of its later transmissions waited for too, for
// at most one quiet period, so that the request does not queue behind them.
// The transmissions of one request need no sync between them, nor does an
// echo request.
//
// Threads: the UI thread constructs, selects groups, sends, stops and deletes;
// the receive thread assembles replies; the timer thread handles time-outs.
// Their shared state is guarded by one short lock that is never held while a
// message is handled; only the UI thread deletes an exchange. The receive and
// timer threads queue their notices under that lock and do not wait for
// them, so that notices come in the order of their events.
class CModbus {
 public:
  // The attempt number of WM_SENDING when a request is given up: after three
  // transmissions without a good reply.
  static constexpr std::uint32_t kGiveUpAttempt = 3;

  // Becomes the active exchange, counts what the line delivered while no
  // exchange ran against the line's book, and starts the receive thread;
  // sends nothing.
  CModbus(void* owner, CComport* port, PortHandle handle, std::uint32_t slaveId, std::uint32_t group);
  virtual ~CModbus();
  CModbus(const CModbus&) = delete;
  CModbus& operator=(const CModbus&) = delete;

  // Ends the exchange without deleting it: no reply is taken, no time-out
  // fires, the receive thread stops, and nothing more is sent or reported.
  // Replies still owed stay on the line's book.
  void Stop();
  // Selects a group: request index, attempt count and register offset 0.
  void SetRequestGroup(std::uint32_t group);
  void SetDataPointer(const std::uint8_t* data);
  void StartWithData(const std::uint8_t* data);
  void StartWithOffset(std::int32_t offset);
  void SendNext();
  // Sends the current request (or gives it up after three transmissions)
  // and reports it with WM_SENDING. Does nothing while a reply or a sync is
  // awaited or after a send error. When the request needs a sync, the sync
  // goes out first and the request follows on the thread that sees its
  // reply.
  void SendCurrent();

  // What a tool shows of the syncs: each transmission and its outcome.
  struct SyncEvent {
    enum class Kind { Sent, Answered, SendError, GivenUp };
    Kind kind = Kind::Sent;
    // The sync's transmission, 0, 1, 2, ...: the one sent, the one whose
    // reply came (Answered), or the last one (GivenUp).
    std::uint32_t attempt = 0;
    std::uint32_t sent = 0;          // transmissions of the sync so far
    std::uint16_t testData = 0;      // of the last transmission
    std::uint32_t requestIndex = 0;  // the request that waits for it
  };
  using SyncWatcher = void (*)(const SyncEvent& event);
  // Called under the link's lock, on the thread that saw the event, before
  // any notice that follows from it; null: nobody watches.
  static void WatchSyncs(SyncWatcher watcher);

  // The receive thread's byte callback: to the active exchange, else dropped.
  static void RxByteThunk(std::uint8_t byte);
  // The port was opened: its book starts empty, or owing values from before
  // when the port last closed with such replies owed.
  static void PortOpened(PortHandle handle, bool owedFromBefore);
  // The port is about to close: an exchange still running on it ends as if
  // stopped, so that no thread writes to a closed port; its book goes.
  // True when replies that carry values were still owed, or owed from
  // before: the controller may still send them.
  static bool PortClosing(PortHandle handle);
  // The port's rate changed: a reply owed at the old rate is not read at the
  // new one, but values owed stay owed from before.
  static void LineRetuned(PortHandle handle);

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

  bool SendLocked(std::optional<Notice>& notice);
  bool NeedsSyncLocked() const;
  bool TransmitSyncLocked(std::optional<Notice>& notice);
  bool OnSyncAnsweredLocked(const OwedReplies::Claim& claim, std::optional<Notice>& notice);
  bool EndSyncLocked(std::optional<Notice>& notice);
  void OnOwedReplyLocked();
  bool OnQuietLocked(std::optional<Notice>& notice);
  void WatchLocked(SyncEvent::Kind kind, std::uint32_t attempt) const;
  Notice TransmitLocked();
  void NewRequestLocked();
  void StopLocked();
  void CatchUpInputLocked();
  bool BuildRequest(ModbusFrame& frame);
  bool WriteRequest(const ModbusFrame& frame);
  bool OnRxByteLocked(std::uint8_t byte, std::optional<Notice>& notice);
  bool OnFrameLocked(const ModbusFrame& frame, std::optional<Notice>& notice);
  bool OnBadFrameLocked(const ModbusFrame& frame, std::optional<Notice>& notice);
  bool TakeReplyLocked(const ModbusFrame& frame, std::optional<Notice>& notice);
  bool OnTimerLocked(std::optional<Notice>& notice);
  bool IsCurrent(const OwedReplies::Claim& claim) const;
  bool IsSync(const OwedReplies::Claim& claim) const;
  OwedReplies::Form FormOf(const ModbusFrame& frame) const;
  OwedReplies::Form SyncForm(std::uint16_t testData) const;
  void ArmTimerLocked(std::chrono::milliseconds delay);
  void DisarmTimerLocked();
  Notice MakeNotice(MessageId message) const;
  void ClearAssembly();
  // The expiry of one arming of the timer of one exchange.
  static void OnTimeoutThunk(std::uint64_t serial, std::uint64_t ticket);
  static void Deliver(const Notice& notice);
  static void QueueLocked(const Notice& notice);
  static std::function<void()> Delivery(const Notice& notice);

  std::int32_t registerOffset_ = 0;
  std::uint32_t group_;
  std::uint32_t attemptCount_ = 0;
  std::uint32_t requestIndex_ = 0;
  const std::uint32_t slaveId_;
  const PortHandle handle_;
  void* const owner_;
  CComport* const port_;
  CTimer timer_;
  ModbusFrame reply_;
  std::uint32_t replyIndex_ = 0;
  OwedReplies::Start replyStart_;  // transmissions on the line when the reply's first byte came, and when
  SendStatus status_;
  const std::uint8_t* writeData_ = nullptr;
  IMessageDispatcher* const mainWindow_;
  std::shared_ptr<OwedReplies> line_;  // the book of the port this exchange runs on
  std::atomic<bool> awaitingReply_{false};
  std::uint64_t serial_ = 0;       // this exchange's number in the process
  std::uint64_t timerTicket_ = 0;  // number of the timer's last arming; an older expiry does nothing
  std::uint64_t request_ = 0;      // the current request's number in the process
  OwedReplies::Form requestForm_;  // the form of the current request's reply
  bool syncing_ = false;           // the current request waits for the sync's reply
  bool draining_ = false;          // ... for its later transmissions' replies, the sync answered
  std::uint64_t sync_ = 0;         // the sync's number among the requests of the process
  std::uint32_t syncSent_ = 0;     // the sync's transmissions so far
  std::uint64_t syncFirst_ = 0;    // the first one's number on the line; the others follow it
  std::uint16_t syncData_ = 0;     // the last one's test data
  int quietPeriods_ = 0;           // quiet periods in a row since the sync or an owed reply
  bool stopped_ = false;
  bool failed_ = false;  // a send error was reported: nothing more is sent or taken
};
