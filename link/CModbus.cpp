#include "link/CModbus.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "link/CCommand.h"
#include "link/CEepromMap.h"

namespace {

constexpr std::uint32_t kReadFunction = 0x03;
constexpr std::uint32_t kFixedReplyLength = 8;  // write and echo replies
constexpr int kDrainTimeouts = 2;  // a line quiet for this many reply time-outs is drained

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
  owed_ = 0;
  sendWaiting_ = false;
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
  attempts_ = 0;
  registerOffset_ = 0;
  if (owed_ == 0) ClearAssembly();  // a drain goes on assembling the replies it awaits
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
    if (g_active.load() != this || stopped_ || failed_ || awaitingReply_.load()) return;
    if (owed_ > 0) {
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

// Stale input goes first, so that a late reply to an earlier transmission is
// never taken for this one; the time-out runs from the end of the transmission.
bool CModbus::WriteRequest(const ModbusFrame& frame) {
  if (!handle_ || handle_->IsGone()) return false;
  CRxdThread::DiscardInput(handle_);
  if (!handle_->Write(frame.bytes, frame.length)) return false;
  ++written_;
  ArmTimerLocked(CTimer::Delay());
  return true;
}

// One transmission of the current request, or its give-up after the third.
// A send error is the exchange's last notice.
CModbus::Notice CModbus::TransmitLocked() {
  DisarmTimerLocked();  // the time-out of an earlier transmission must not follow this one
  if (attempts_ < kMaxTransmissions) {
    ModbusFrame frame;
    const bool built = BuildRequest(frame);
    if (built && handle_) awaitingReply_.store(true);
    status_.error = (built && WriteRequest(frame)) ? 0 : 1;
    failed_ = status_.error != 0;
  } else {
    LeaveRequestLocked();
  }
  status_.requestIndex = requestIndex_;
  status_.attempt = attempts_;
  ClearAssembly();
  ++attempts_;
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
    if (!active || active->stopped_ || active->failed_ || CRxdThread::IsDeliveringStale()) return;
    if (!active->OnRxByteLocked(byte, notice)) return;
  }
  Deliver(*notice);
}

// Reply assembly, one byte at a time. True when a notice is to be delivered.
bool CModbus::OnRxByteLocked(std::uint8_t byte, std::optional<Notice>& notice) {
  if (owed_ > 0) lastByteAt_ = Clock::now();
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
  if (owed_ > 0) return OnOwedFrameLocked(notice);
  if (RepeatsAnotherRequest(r)) {  // an earlier request's reply: hunt on
    ClearAssembly();
    return false;
  }
  if (answered_ < written_) ++answered_;
  if (!awaitingReply_.exchange(false)) return false;  // the time-out has taken the request
  DisarmTimerLocked();
  const ModbusFrame frame = r;
  return OnFrameLocked(frame, notice);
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
    notice = TransmitLocked();
    return true;
  }
  if (IsWriteGroup(group_) && writeData_) writeData_ += expectedBytes_;
  ++requestIndex_;
  attempts_ = 0;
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
  owed_ = written_ - answered_;
  written_ = 0;
  answered_ = 0;
  if (owed_ == 0) return;
  sendWaiting_ = false;
  lastByteAt_ = Clock::now();
  ClearAssembly();
  ArmTimerLocked(kDrainTimeouts * CTimer::Delay());
}

// A reply owed to the request left behind: dropped; the last one ends the drain.
bool CModbus::OnOwedFrameLocked(std::optional<Notice>& notice) {
  ClearAssembly();
  if (--owed_ > 0) return false;
  return EndDrainLocked(notice);
}

// The drain's timer: the drain ends once the line has been quiet long enough.
bool CModbus::OnQuietLineLocked(std::optional<Notice>& notice) {
  const auto needed = std::chrono::milliseconds(kDrainTimeouts * CTimer::Delay());
  const auto quiet = Clock::now() - lastByteAt_;
  if (quiet < needed) {
    ArmTimerLocked(std::chrono::ceil<std::chrono::milliseconds>(needed - quiet));
    return false;
  }
  return EndDrainLocked(notice);
}

// The line is drained: a send that waited goes out now (its transmission
// first discards what has come in).
bool CModbus::EndDrainLocked(std::optional<Notice>& notice) {
  owed_ = 0;
  DisarmTimerLocked();
  if (!sendWaiting_) return false;
  sendWaiting_ = false;
  notice = TransmitLocked();
  return true;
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
    if (active->owed_ > 0) {
      if (!active->OnQuietLineLocked(notice)) return;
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
