#include "link/CModbus.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "link/CCommand.h"
#include "link/CEepromMap.h"

namespace {

constexpr std::uint32_t kReadFunction = 0x03;
constexpr std::uint32_t kFixedReplyLength = 8;  // write and echo replies
constexpr int kDrainTimeouts = 2;       // a line quiet for this many reply time-outs is drained
constexpr int kDrainLimitTimeouts = 3;  // a drain ends after this many, also on a line never quiet
constexpr int kHoldDivisor = 10;        // a held reply waits for quiet for this part of the reply time-out

// Guards every exchange's state shared by the UI, receive and timer threads.
// Never held while a message is handled.
std::mutex g_gate;
std::atomic<CModbus*> g_active{nullptr};
std::uint64_t g_liveSerial = 0;  // the running exchange's serial; 0: none
std::uint64_t g_lastSerial = 0;

bool IsWriteGroup(std::uint32_t group) { return group == 7 || group == 9; }

bool CrcMatches(const ModbusFrame& frame) {
  const std::uint32_t n = frame.length;
  return (frame.bytes[n - 2] | (frame.bytes[n - 1] << 8)) == CModbus::Crc16(frame.bytes, n - 2);
}

bool SameFrame(const ModbusFrame& a, const ModbusFrame& b) {
  return a.length == b.length && std::memcmp(a.bytes, b.bytes, a.length) == 0;
}

// The form of a write or echo reply: its function and the fields it repeats.
OwedReplies::Form FixedReplyForm(const ModbusFrame& frame) {
  OwedReplies::Form form;
  form.function = frame.bytes[1];
  std::memcpy(form.fields.data(), frame.bytes + 2, form.fields.size());
  return form;
}

}  // namespace

struct CModbus::Notice {
  IMessageDispatcher* dispatcher = nullptr;  // null: nothing to report
  MessageId message = 0;
  SendStatus status;
  void* owner = nullptr;
  std::uint64_t serial = 0;
};

MessageId CModbus::SendingMessage() {
  static const MessageId id = RegisterMessage("WM_SENDING");
  return id;
}

MessageId CModbus::RecvDataMessage() {
  static const MessageId id = RegisterMessage("WM_RECV_DATA");
  return id;
}

CModbus::CModbus(void* owner, CComport* port, PortHandle handle, std::uint32_t slaveId, std::uint32_t group)
    : group_(group), slaveId_(slaveId), handle_(handle), owner_(owner), port_(port),
      mainWindow_(GetMessageDispatcher()) {
  SendingMessage();
  RecvDataMessage();
  {
    std::lock_guard<std::mutex> lock(g_gate);
    serial_ = ++g_lastSerial;
    g_liveSerial = serial_;
    g_active.store(this);
  }
  // What came in while no exchange ran answers none of this one's requests.
  if (handle_) handle_->PurgeInput();
  if (port_) port_->StartReceive(&CModbus::RxByteThunk, handle_);
}

CModbus::~CModbus() {
  Stop();
  std::lock_guard<std::mutex> lock(g_gate);
  CModbus* self = this;
  g_active.compare_exchange_strong(self, nullptr);
}

void CModbus::StopLocked() {
  awaitingReply_.store(false);
  DisarmTimerLocked();
  owed_.Clear();
  draining_ = false;
  sendWaiting_ = false;
  holding_ = false;
  heldRefuted_ = false;
  heldConfirmed_ = false;
  candidateCount_ = 0;
  stopped_ = true;
  if (g_liveSerial == serial_) g_liveSerial = 0;
}

void CModbus::Stop() {
  {
    std::lock_guard<std::mutex> lock(g_gate);
    StopLocked();
  }
  // Outside the lock: the receive thread may be waiting for it.
  if (port_) port_->StopReceive();
}

void CModbus::PortClosing(PortHandle handle) {
  std::lock_guard<std::mutex> lock(g_gate);
  CModbus* active = g_active.load();
  if (active && active->handle_ == handle) active->StopLocked();
}

void CModbus::ClearAssembly() {
  reply_.slave = 0;
  reply_.function = 0;
  reply_.expectedLength = 0;
  reply_.bytes[0] = 0;
  reply_.length = 0;
  replyIndex_ = 0;
}

void CModbus::SetRequestGroup(std::uint32_t group) {
  std::lock_guard<std::mutex> lock(g_gate);
  group_ = group;
  requestIndex_ = 0;
  budget_.Reset();
  registerOffset_ = 0;
  if (!draining_ && !holding_) ClearAssembly();  // a drain goes on assembling the replies it awaits
}

void CModbus::SetDataPointer(const std::uint8_t* data) {
  std::lock_guard<std::mutex> lock(g_gate);
  writeData_ = data;
}

void CModbus::StartWithData(const std::uint8_t* data) {
  SetDataPointer(data);
  SendCurrent();
}

void CModbus::StartWithOffset(std::int32_t offset) {
  {
    std::lock_guard<std::mutex> lock(g_gate);
    registerOffset_ = offset;
    requestIndex_ = 0;
  }
  SendCurrent();
}

void CModbus::SendNext() { SendCurrent(); }

void CModbus::SendCurrent() {
  Notice notice;
  {
    std::lock_guard<std::mutex> lock(g_gate);
    if (g_active.load() != this || stopped_ || failed_ || holding_ || awaitingReply_.load()) return;
    if (draining_) {
      sendWaiting_ = true;  // goes out once the line has drained
      return;
    }
    notice = TransmitLocked();
  }
  Deliver(notice);  // touches nothing of the exchange
}

bool CModbus::BuildRequest(ModbusFrame& frame) {
  const CCommand command;
  functionCode_ = command.GetRequestFunctionCode(group_, requestIndex_);
  expectedBytes_ = command.GetByteCount(group_, requestIndex_);
  frame.bytes[0] = static_cast<std::uint8_t>(slaveId_);
  frame.bytes[1] = static_cast<std::uint8_t>(functionCode_);
  const std::size_t pdu = command.BuildPdu(group_, requestIndex_, frame.bytes + 2, registerOffset_, writeData_);
  if (pdu == 0) return false;
  const std::uint16_t crc = Crc16(frame.bytes, pdu + 2);
  frame.bytes[pdu + 2] = static_cast<std::uint8_t>(crc & 0xFF);
  frame.bytes[pdu + 3] = static_cast<std::uint8_t>(crc >> 8);
  frame.length = static_cast<std::uint32_t>(pdu + 4);
  std::memcpy(requestFields_, frame.bytes + 2, sizeof requestFields_);
  return true;
}

// Input already on its way is kept: a late reply to an earlier transmission
// of this request still answers it, and one to an earlier request is told
// apart by the owed replies, as if it came after this transmission. The
// time-out runs from the end of the transmission.
bool CModbus::WriteRequest(const ModbusFrame& frame) {
  if (!handle_ || handle_->IsGone()) return false;
  if (!handle_->Write(frame.bytes, frame.length)) return false;
  ++written_;
  budget_.Transmitted();
  ArmTimerLocked(CTimer::Delay());
  return true;
}

// One transmission of the current request, or its give-up once its budget
// is spent. A send error is the exchange's last notice.
CModbus::Notice CModbus::TransmitLocked() {
  DisarmTimerLocked();  // the time-out of an earlier transmission must not follow this one
  CountUnderwayFrameLocked();
  const std::uint32_t attempt = budget_.Next();
  if (attempt < kGiveUpAttempt) {
    ModbusFrame frame;
    const bool built = BuildRequest(frame);
    if (built && handle_) awaitingReply_.store(true);
    status_.error = (built && WriteRequest(frame)) ? 0 : 1;
    failed_ = status_.error != 0;
  } else {
    LeaveRequestLocked();
  }
  status_.requestIndex = requestIndex_;
  status_.attempt = attempt;
  ClearAssembly();
  return MakeNotice(SendingMessage());
}

CModbus::Notice CModbus::MakeNotice(MessageId message) const {
  Notice notice;
  notice.dispatcher = mainWindow_;
  notice.message = message;
  notice.status = status_;
  notice.owner = owner_;
  notice.serial = serial_;
  return notice;
}

// The receive thread does not wait for the UI thread to handle its notice
// (it is queued in order); the timer thread does.
void CModbus::Deliver(const Notice& notice) {
  if (!notice.dispatcher) return;
  notice.dispatcher->Notify([notice] {
    {
      std::lock_guard<std::mutex> lock(g_gate);
      if (g_liveSerial != notice.serial) return;  // stopped or deleted meanwhile
    }
    notice.dispatcher->Send(notice.message, reinterpret_cast<WParam>(&notice.status),
                            reinterpret_cast<LParam>(notice.owner));
  });
}

void CModbus::RxByteThunk(std::uint8_t byte) {
  std::optional<Notice> notice;
  {
    std::lock_guard<std::mutex> lock(g_gate);
    CModbus* active = g_active.load();
    if (!active || active->stopped_ || active->failed_) return;
    if (!active->OnRxByteLocked(byte, notice)) return;
  }
  Deliver(*notice);
}

// Reply assembly, one byte at a time. True when a notice is to be delivered.
bool CModbus::OnRxByteLocked(std::uint8_t byte, std::optional<Notice>& notice) {
  if (draining_ || holding_) lastByteAt_ = Clock::now();
  ModbusFrame& r = reply_;
  if (r.expectedLength != 0 && replyIndex_ >= r.expectedLength) return false;  // after a complete frame
  if (r.slave == 0) {
    replyIndex_ = 0;
    r.bytes[0] = byte;
    if (byte != slaveId_) return false;
    r.slave = byte;
  } else if (r.function == 0) {
    if (byte != functionCode_) {
      r.slave = 0;
      r.expectedLength = 0;
      replyIndex_ = 0;
      return false;
    }
    r.function = byte;
  } else if (r.expectedLength == 0) {
    if (functionCode_ != kReadFunction) {
      r.expectedLength = kFixedReplyLength;
    } else if (byte == expectedBytes_ && expectedBytes_ + 5 < ModbusFrame::kCapacity) {
      r.expectedLength = byte + 5;
    } else {
      r.slave = 0;
      r.function = 0;
      replyIndex_ = 0;
      return false;
    }
  }
  r.bytes[replyIndex_++] = byte;
  if (replyIndex_ < r.expectedLength || r.expectedLength == 0) return false;
  r.length = replyIndex_;
  r.bytes[replyIndex_] = 0;
  if (draining_) return OnOwedFrameLocked(notice);
  if (RepeatsAnotherRequest(r)) {  // an earlier request's reply: hunt on
    owed_.Pay(FixedReplyForm(r));
    ClearAssembly();
    return false;
  }
  if (holding_) {  // a second frame of the held reply's form
    CountFrameLocked();
    heldRefuted_ = true;
    if (!heldConfirmed_ && CrcMatches(r) && IsConfirmedLocked(r)) {
      held_ = r;
      heldConfirmed_ = true;
    }
    KeepCandidateLocked(r);
    ClearAssembly();
    return false;
  }
  return OnReplyLocked(notice);
}

// A complete frame of the current request's form. Taken at once, or held
// when replies of its form are owed to earlier transmissions.
bool CModbus::OnReplyLocked(std::optional<Notice>& notice) {
  if (!awaitingReply_.exchange(false)) {  // between requests: a late frame
    owed_.Pay(ReplyForm());
    ClearAssembly();
    return false;
  }
  const bool mayBeLate = owed_.Owes(ReplyForm());
  CountFrameLocked();
  DisarmTimerLocked();
  if (mayBeLate) {
    HoldReplyLocked();
    return false;
  }
  const ModbusFrame frame = reply_;
  return OnFrameLocked(frame, notice);
}

OwedReplies::Form CModbus::ReplyForm() const {
  OwedReplies::Form form;
  form.function = functionCode_;
  if (functionCode_ == kReadFunction) {
    form.byteCount = expectedBytes_;
  } else {
    std::memcpy(form.fields.data(), requestFields_, form.fields.size());
  }
  return form;
}

// A frame of the current request's form answers one of its transmissions or,
// beyond their number, pays off an owed reply. Either way one reply of this
// form fewer may still come.
void CModbus::CountFrameLocked() {
  if (answered_ < written_) {
    ++answered_;
  } else {
    owed_.Pay(ReplyForm());
  }
}

// A reply still arriving when the request goes out again (late by a moment)
// is cut off by the cleared assembly, but it has come and will not come
// again: it answers a transmission, or pays off an owed reply, like a whole
// one. Counted by the form it was assembled under.
void CModbus::CountUnderwayFrameLocked() {
  if (reply_.expectedLength != 0 && replyIndex_ < reply_.expectedLength) CountFrameLocked();
}

// A write reply repeats the request's start register and register count, an
// echo reply its sub-function and test data. One that repeats other fields
// under a good CRC answers an earlier request.
bool CModbus::RepeatsAnotherRequest(const ModbusFrame& frame) const {
  return functionCode_ != kReadFunction && CrcMatches(frame) &&
         std::memcmp(frame.bytes + 2, requestFields_, sizeof requestFields_) != 0;
}

// Reply check: a bad reply is answered by an immediate new transmission; a
// good one is reported at once.
bool CModbus::OnFrameLocked(const ModbusFrame& frame, std::optional<Notice>& notice) {
  bool good = CrcMatches(frame);
  if (good && functionCode_ == kReadFunction) {
    const std::uint32_t start = CCommand().GetAddress(group_, requestIndex_);
    good = DecodeReadData(status_, start, frame.bytes + 3, expectedBytes_);
  }
  if (!good) {
    budget_.FrameRefused();
    notice = TransmitLocked();
    return true;
  }
  if (IsWriteGroup(group_) && writeData_) writeData_ += expectedBytes_;
  ++requestIndex_;
  budget_.Reset();
  notice = MakeNotice(RecvDataMessage());
  LeaveRequestLocked();
  return true;
}

// The current request is done with: answered, or given up. A transmission of
// it that got no reply may still be answered, and that answer must not pass
// for the next request's reply (reads of equal size look alike). So the next
// transmission waits until the owed replies have come and been dropped, or
// the line has stayed quiet for twice the reply time-out.
void CModbus::LeaveRequestLocked() {
  const std::uint32_t unanswered = written_ - answered_;
  written_ = 0;
  answered_ = 0;
  candidateCount_ = 0;
  if (unanswered == 0) return;
  owed_.Add(ReplyForm(), unanswered);
  draining_ = true;
  sendWaiting_ = false;
  waitBegan_ = lastByteAt_ = Clock::now();
  ClearAssembly();
  ArmTimerLocked(kDrainTimeouts * CTimer::Delay());
}

// A reply owed to the request left behind: dropped; the last one ends the drain.
bool CModbus::OnOwedFrameLocked(std::optional<Notice>& notice) {
  ClearAssembly();
  owed_.Pay(ReplyForm());
  if (owed_.Owes(ReplyForm())) return false;
  return EndDrainLocked(notice);
}

// True once the line has been quiet for `needed`, or the wait has lasted
// `limit`; otherwise the timer is armed for the rest.
bool CModbus::QuietForLocked(std::chrono::milliseconds needed, std::chrono::milliseconds limit) {
  const Clock::time_point now = Clock::now();
  const auto left = std::min(needed - (now - lastByteAt_), limit - (now - waitBegan_));
  if (left <= Clock::duration::zero()) return true;
  ArmTimerLocked(std::chrono::ceil<std::chrono::milliseconds>(left));
  return false;
}

// The drain's timer: the drain ends once the line has been quiet long enough.
bool CModbus::OnQuietLineLocked(std::optional<Notice>& notice) {
  if (!QuietForLocked(kDrainTimeouts * CTimer::Delay(), kDrainLimitTimeouts * CTimer::Delay())) return false;
  return EndDrainLocked(notice);
}

// The line is drained: a send that waited goes out now. Replies still owed
// stay on the books.
bool CModbus::EndDrainLocked(std::optional<Notice>& notice) {
  draining_ = false;
  DisarmTimerLocked();
  if (!sendWaiting_) return false;
  sendWaiting_ = false;
  notice = TransmitLocked();
  return true;
}

// A reply of a form that is owed: held until the line has been quiet for a
// while after it, so that a frame that follows it at once shows.
void CModbus::HoldReplyLocked() {
  held_ = reply_;
  holding_ = true;
  heldRefuted_ = false;
  heldConfirmed_ = CrcMatches(held_) && IsConfirmedLocked(held_);
  KeepCandidateLocked(held_);
  waitBegan_ = lastByteAt_ = Clock::now();
  ClearAssembly();
  ArmTimerLocked(CTimer::Delay() / kHoldDivisor);
}

// The hold's timer, once the line is quiet (or the hold has lasted a reply
// time-out). A reply that repeats another frame the request got is taken: a
// late reply and the request's own are not alike. So is a lone good reply
// whose form is no longer owed. Otherwise the request goes out again: to
// confirm the reply, or because another frame of its form came (or began)
// while it was held, or because it is bad.
bool CModbus::EndHoldLocked(std::optional<Notice>& notice) {
  if (!QuietForLocked(CTimer::Delay() / kHoldDivisor, CTimer::Delay())) return false;
  holding_ = false;
  const bool lone = !heldRefuted_ && reply_.slave == 0 && CrcMatches(held_);
  heldRefuted_ = false;
  if (heldConfirmed_ || (lone && !owed_.Owes(ReplyForm()))) return OnFrameLocked(held_, notice);
  notice = TransmitLocked();
  return true;
}

// Good frames of the request's form that came while its form is owed: the
// transmission got a reply, and the frame is kept to confirm a later one.
void CModbus::KeepCandidateLocked(const ModbusFrame& frame) {
  if (!CrcMatches(frame)) return;
  budget_.GoodFrame();
  if (candidateCount_ < kMaxCandidates) candidates_[candidateCount_++] = frame;
}

bool CModbus::IsConfirmedLocked(const ModbusFrame& frame) const {
  for (std::uint32_t i = 0; i < candidateCount_; ++i) {
    if (SameFrame(candidates_[i], frame)) return true;
  }
  return false;
}

void CModbus::ArmTimerLocked(std::chrono::milliseconds delay) {
  const std::uint64_t serial = serial_;
  const std::uint64_t ticket = ++timerTicket_;
  timer_.StartAfter(delay, [serial, ticket] { OnTimeoutThunk(serial, ticket); });
}

void CModbus::DisarmTimerLocked() {
  timer_.Stop();
  ++timerTicket_;
}

void CModbus::OnTimeoutThunk(std::uint64_t serial, std::uint64_t ticket) {
  std::optional<Notice> notice;
  {
    std::lock_guard<std::mutex> lock(g_gate);
    CModbus* active = g_active.load();
    if (!active || active->stopped_ || active->failed_ || active->serial_ != serial ||
        active->timerTicket_ != ticket) {
      return;
    }
    if (active->draining_) {
      if (!active->OnQuietLineLocked(notice)) return;
    } else if (active->holding_) {
      if (!active->EndHoldLocked(notice)) return;
    } else if (active->awaitingReply_.exchange(false)) {
      notice = active->TransmitLocked();
    } else {
      return;  // the reply has taken the request
    }
  }
  Deliver(*notice);
}

std::uint16_t CModbus::Crc16(const std::uint8_t* data, std::size_t length) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
  }
  return crc;
}

bool CModbus::DecodeReadData(SendStatus& status, std::uint32_t startRegister, const std::uint8_t* data,
                             std::uint32_t byteCount) {
  const CEepromMap map;
  const RegisterItem* first = map.Find(startRegister);
  if (!first) return false;
  std::uint32_t used = 0;
  std::uint32_t count = 0;
  for (const RegisterItem& item : map.RowsFrom(first)) {
    if (used >= byteCount) break;
    if (used + item.size > byteCount || count >= SendStatus::kMaxValues) return false;
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < item.size; ++i) value = (value << 8) | data[used + i];
    status.values[count++] = value;
    used += item.size;
  }
  if (used != byteCount) return false;
  status.values[count] = 0;
  status.valueCount = count;
  return true;
}
