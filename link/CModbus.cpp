#include "link/CModbus.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <random>

#include "link/CCommand.h"
#include "link/CEepromMap.h"

namespace {

constexpr std::uint32_t kReadFunction = 0x03;
constexpr std::uint32_t kEchoFunction = OwedReplies::kEchoFunction;
constexpr std::uint32_t kEchoException = kEchoFunction | 0x80;
constexpr std::uint32_t kFixedReplyLength = 8;      // write and echo replies
constexpr std::uint32_t kExceptionReplyLength = 5;  // slave, function + 0x80, code, CRC
// The echo test's own test data: never a sync's.
constexpr std::uint16_t kEchoTestData = 0x1234;

// Guards every exchange's state shared by the UI, receive and timer threads,
// and the lines' books. Never held while a message is handled.
std::mutex g_gate;
std::atomic<CModbus*> g_active{nullptr};
std::uint64_t g_liveSerial = 0;  // the running exchange's serial; 0: none
std::uint64_t g_lastSerial = 0;
std::uint64_t g_lastRequest = 0;
std::atomic<CModbus::SyncWatcher> g_syncWatcher{nullptr};
std::optional<std::uint16_t> g_lastSyncData;  // none yet in this process
// The book of replies owed on each open port; it outlives the exchanges.
std::map<PortHandle, std::shared_ptr<OwedReplies>> g_lines;

// The book of the port; an exchange that begins on it sets its time-out.
std::shared_ptr<OwedReplies> LineLocked(PortHandle handle) {
  std::shared_ptr<OwedReplies>& line = g_lines[handle];
  if (!line) line = std::make_shared<OwedReplies>();
  line->SetTimeOut(CTimer::Delay());
  return line;
}

bool IsWriteGroup(std::uint32_t group) { return group == 7 || group == 9; }

// The test data of the next sync transmission: a count that skips the echo
// test's. It starts at random, so that a program started again is unlikely
// to repeat what the last one sent while its replies may still come.
std::uint16_t NextSyncDataLocked() {
  std::uint16_t data = g_lastSyncData ? static_cast<std::uint16_t>(*g_lastSyncData + 1)
                                      : static_cast<std::uint16_t>(std::random_device{}());
  if (data == kEchoTestData) ++data;
  g_lastSyncData = data;
  return data;
}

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
    line_ = LineLocked(handle_);
    NewRequestLocked();
    CatchUpInputLocked();
  }
  if (port_) port_->StartReceive(&CModbus::RxByteThunk, handle_);
}

CModbus::~CModbus() {
  Stop();
  std::lock_guard<std::mutex> lock(g_gate);
  CModbus* self = this;
  g_active.compare_exchange_strong(self, nullptr);
}

// What came in while no exchange ran began before any of this exchange's
// transmissions: it may pay owed replies, and answers none of its requests.
void CModbus::CatchUpInputLocked() {
  if (!handle_) return;
  std::uint8_t buffer[256];
  std::optional<Notice> none;
  for (long n = handle_->Read(buffer, sizeof buffer); n > 0; n = handle_->Read(buffer, sizeof buffer)) {
    for (long i = 0; i < n; ++i) OnRxByteLocked(buffer[i], none);
  }
}

void CModbus::StopLocked() {
  awaitingReply_.store(false);
  DisarmTimerLocked();
  syncing_ = false;
  draining_ = false;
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

void CModbus::PortOpened(PortHandle handle, bool owedFromBefore) {
  std::lock_guard<std::mutex> lock(g_gate);
  std::shared_ptr<OwedReplies>& line = g_lines[handle];
  line = std::make_shared<OwedReplies>();
  if (owedFromBefore) line->OweValuesFromBefore();
}

bool CModbus::PortClosing(PortHandle handle) {
  std::lock_guard<std::mutex> lock(g_gate);
  CModbus* active = g_active.load();
  if (active && active->handle_ == handle) active->StopLocked();
  const auto line = g_lines.find(handle);
  if (line == g_lines.end()) return false;
  const bool owed = line->second->OwesValues();
  g_lines.erase(line);
  return owed;
}

void CModbus::LineRetuned(PortHandle handle) {
  std::lock_guard<std::mutex> lock(g_gate);
  const auto line = g_lines.find(handle);
  if (line != g_lines.end()) line->second->ForgetEntries();
}

void CModbus::ClearAssembly() {
  reply_.slave = 0;
  reply_.function = 0;
  reply_.expectedLength = 0;
  reply_.bytes[0] = 0;
  reply_.length = 0;
  replyIndex_ = 0;
}

// A reply assembled meanwhile goes on: it answers an earlier transmission.
void CModbus::SetRequestGroup(std::uint32_t group) {
  std::lock_guard<std::mutex> lock(g_gate);
  group_ = group;
  requestIndex_ = 0;
  attemptCount_ = 0;
  registerOffset_ = 0;
  NewRequestLocked();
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
    NewRequestLocked();
  }
  SendCurrent();
}

void CModbus::SendNext() { SendCurrent(); }

void CModbus::SendCurrent() {
  std::optional<Notice> notice;
  {
    std::lock_guard<std::mutex> lock(g_gate);
    if (g_active.load() != this || stopped_ || failed_ || syncing_ || awaitingReply_.load()) return;
    if (!SendLocked(notice)) return;
  }
  Deliver(*notice);  // touches nothing of the exchange
}

// Another request is current: no transmission of it has gone out yet.
void CModbus::NewRequestLocked() { request_ = ++g_lastRequest; }

// The current request goes out, or is given up; first the sync when it
// needs one.
bool CModbus::SendLocked(std::optional<Notice>& notice) {
  if (attemptCount_ < kGiveUpAttempt && NeedsSyncLocked()) {
    syncing_ = true;
    draining_ = false;
    sync_ = ++g_lastRequest;
    syncSent_ = 0;
    quietPeriods_ = 0;
    return TransmitSyncLocked(notice);
  }
  notice = TransmitLocked();
  return true;
}

// Another request's reply that carries values may still come: this
// request's reply could be taken for it, or it for this one's.
bool CModbus::NeedsSyncLocked() const {
  return CCommand().GetRequestFunctionCode(group_, requestIndex_) != kEchoFunction &&
         line_->OwesValuesBesides(request_);
}

// An echo with sub-function 0 (return the query data) and the test data.
OwedReplies::Form CModbus::SyncForm(std::uint16_t testData) const {
  OwedReplies::Form form;
  form.slave = slaveId_;
  form.function = kEchoFunction;
  form.fields = {0x00, 0x00, static_cast<std::uint8_t>(testData >> 8), static_cast<std::uint8_t>(testData & 0xFF)};
  return form;
}

// One transmission of the sync, with test data of its own; the line may
// then stay quiet for the book's quiet period. A send error is reported as
// the request's.
bool CModbus::TransmitSyncLocked(std::optional<Notice>& notice) {
  syncData_ = NextSyncDataLocked();
  const OwedReplies::Form form = SyncForm(syncData_);
  ModbusFrame frame;
  frame.bytes[0] = static_cast<std::uint8_t>(slaveId_);
  frame.bytes[1] = static_cast<std::uint8_t>(kEchoFunction);
  std::memcpy(frame.bytes + 2, form.fields.data(), form.fields.size());
  const std::uint16_t crc = Crc16(frame.bytes, 6);
  frame.bytes[6] = static_cast<std::uint8_t>(crc & 0xFF);
  frame.bytes[7] = static_cast<std::uint8_t>(crc >> 8);
  frame.length = 8;
  ++syncSent_;
  if (!handle_ || handle_->IsGone() || !handle_->Write(frame.bytes, frame.length)) {
    WatchLocked(SyncEvent::Kind::SendError, syncSent_ - 1);
    syncing_ = false;
    failed_ = true;
    status_.error = 1;
    status_.requestIndex = requestIndex_;
    status_.attempt = attemptCount_;
    notice = MakeNotice(SendingMessage());
    return true;
  }
  if (syncSent_ == 1) syncFirst_ = line_->Transmissions();
  line_->SyncTransmitted(form, sync_, Clock::now());
  WatchLocked(SyncEvent::Kind::Sent, syncSent_ - 1);
  ArmTimerLocked(std::chrono::ceil<std::chrono::milliseconds>(line_->QuietPeriod()));
  return false;
}

bool CModbus::BuildRequest(ModbusFrame& frame) {
  const CCommand command;
  const std::uint32_t function = command.GetRequestFunctionCode(group_, requestIndex_);
  frame.bytes[0] = static_cast<std::uint8_t>(slaveId_);
  frame.bytes[1] = static_cast<std::uint8_t>(function);
  const std::size_t pdu = command.BuildPdu(group_, requestIndex_, frame.bytes + 2, registerOffset_, writeData_);
  if (pdu == 0) return false;
  const std::uint16_t crc = Crc16(frame.bytes, pdu + 2);
  frame.bytes[pdu + 2] = static_cast<std::uint8_t>(crc & 0xFF);
  frame.bytes[pdu + 3] = static_cast<std::uint8_t>(crc >> 8);
  frame.length = static_cast<std::uint32_t>(pdu + 4);
  requestForm_ = OwedReplies::Form{};
  requestForm_.slave = slaveId_;
  requestForm_.function = function;
  if (function == kReadFunction) {
    requestForm_.byteCount = command.GetByteCount(group_, requestIndex_);
  } else {
    std::memcpy(requestForm_.fields.data(), frame.bytes + 2, requestForm_.fields.size());
  }
  return true;
}

// Input already on its way is kept: it began before this transmission and
// answers an earlier one. The time-out runs from the end of the transmission.
bool CModbus::WriteRequest(const ModbusFrame& frame) {
  if (!handle_ || handle_->IsGone()) return false;
  if (!handle_->Write(frame.bytes, frame.length)) return false;
  line_->Transmitted(requestForm_, request_, Clock::now());
  ArmTimerLocked(CTimer::Delay());
  return true;
}

// One transmission of the current request, or its give-up after three. A
// send error is the exchange's last notice.
CModbus::Notice CModbus::TransmitLocked() {
  DisarmTimerLocked();  // the time-out of an earlier transmission must not follow this one
  syncing_ = false;
  draining_ = false;
  if (attemptCount_ < kGiveUpAttempt) {
    ModbusFrame frame;
    const bool built = BuildRequest(frame);
    if (built && handle_) awaitingReply_.store(true);
    status_.error = (built && WriteRequest(frame)) ? 0 : 1;
    failed_ = status_.error != 0;
  } else {
    NewRequestLocked();  // a late reply to it is no longer the current request's
  }
  status_.requestIndex = requestIndex_;
  status_.attempt = attemptCount_;
  ++attemptCount_;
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

// A notice of the UI thread is handled at once, once the lock is released.
void CModbus::Deliver(const Notice& notice) {
  if (notice.dispatcher) notice.dispatcher->Notify(Delivery(notice));
}

// Notices of the receive and timer threads are queued under the lock, so
// that they reach the UI thread in the order their events happened (a
// transmission's WM_SENDING before its reply's WM_RECV_DATA). Neither
// thread waits for them.
void CModbus::QueueLocked(const Notice& notice) {
  if (notice.dispatcher) notice.dispatcher->PostToUiThread(Delivery(notice));
}

std::function<void()> CModbus::Delivery(const Notice& notice) {
  return [notice] {
    {
      std::lock_guard<std::mutex> lock(g_gate);
      if (g_liveSerial != notice.serial) return;  // stopped or deleted meanwhile
    }
    notice.dispatcher->Send(notice.message, reinterpret_cast<WParam>(&notice.status),
                            reinterpret_cast<LParam>(notice.owner));
  };
}

void CModbus::RxByteThunk(std::uint8_t byte) {
  std::optional<Notice> notice;
  std::lock_guard<std::mutex> lock(g_gate);
  CModbus* active = g_active.load();
  if (!active || active->stopped_ || active->failed_) return;
  if (active->OnRxByteLocked(byte, notice)) QueueLocked(*notice);
}

// Reply assembly, one byte at a time: a frame of a form that some
// transmission on the line's book awaits. True when a notice is to be
// delivered.
bool CModbus::OnRxByteLocked(std::uint8_t byte, std::optional<Notice>& notice) {
  ModbusFrame& r = reply_;
  if (r.slave == 0) {
    replyIndex_ = 0;
    r.bytes[0] = byte;
    if (byte != slaveId_) return false;
    r.slave = byte;
    replyStart_ = OwedReplies::Start{line_->Transmissions(), Clock::now()};
  } else if (r.function == 0) {
    if (!line_->Expects(slaveId_, byte)) {
      ClearAssembly();
      return false;
    }
    r.function = byte;
  } else if (r.expectedLength == 0) {
    if (r.function == kEchoException) {
      r.expectedLength = kExceptionReplyLength;
    } else if (r.function != kReadFunction) {
      r.expectedLength = kFixedReplyLength;
    } else if (line_->ExpectsRead(slaveId_, byte) && byte + 5u < ModbusFrame::kCapacity) {
      r.expectedLength = byte + 5u;
    } else {
      ClearAssembly();
      return false;
    }
  }
  r.bytes[replyIndex_++] = byte;
  if (r.expectedLength == 0 || replyIndex_ < r.expectedLength) return false;
  r.length = replyIndex_;
  r.bytes[replyIndex_] = 0;
  const ModbusFrame frame = r;
  ClearAssembly();
  if (!CrcMatches(frame)) return OnBadFrameLocked(frame, notice);
  return OnFrameLocked(frame, notice);
}

// An exception to the echo is matched on its header: the echo's fields are
// not in it.
OwedReplies::Form CModbus::FormOf(const ModbusFrame& frame) const {
  OwedReplies::Form form;
  form.slave = frame.bytes[0];
  form.function = frame.bytes[1] == kEchoException ? kEchoFunction : frame.bytes[1];
  if (form.function == kReadFunction) {
    form.byteCount = frame.bytes[2];
  } else if (frame.bytes[1] != kEchoException) {
    std::memcpy(form.fields.data(), frame.bytes + 2, form.fields.size());
  }
  return form;
}

// Only a transmission of the current request on the line: none while it
// waits for its sync.
bool CModbus::IsCurrent(const OwedReplies::Claim& claim) const {
  return claim.request == request_ && awaitingReply_.load();
}

bool CModbus::IsSync(const OwedReplies::Claim& claim) const { return syncing_ && claim.request == sync_; }

// A good frame answers the first transmission on the book that it can. Of
// the sync: the request goes out. Of the current request: its reply, unless
// it is an exception, which the time-out answers. Of an earlier one:
// dropped, and the sync waits on.
bool CModbus::OnFrameLocked(const ModbusFrame& frame, std::optional<Notice>& notice) {
  const bool exception = frame.bytes[1] == kEchoException;
  const std::optional<OwedReplies::Claim> claim = line_->FirstClaim(FormOf(frame), replyStart_, !exception);
  if (!claim) {  // answers nothing on the book
    line_->ReplyEnded(Clock::now());
    return false;
  }
  line_->Answered(*claim, replyStart_, Clock::now());
  if (IsSync(*claim)) return OnSyncAnsweredLocked(*claim, notice);
  if (IsCurrent(*claim)) return !exception && TakeReplyLocked(frame, notice);
  OnOwedReplyLocked();
  return false;
}

// A frame that fails its CRC, of the current request: the request goes out
// again at once. Of an earlier one, of the sync, or noise: the time-out or
// the quiet period decides.
bool CModbus::OnBadFrameLocked(const ModbusFrame& frame, std::optional<Notice>& notice) {
  const std::optional<OwedReplies::Claim> claim = line_->FirstClaim(FormOf(frame), replyStart_, false);
  if (!claim || !IsCurrent(*claim)) {
    line_->ReplyEnded(Clock::now());
    return false;
  }
  line_->Refused(*claim, Clock::now());
  awaitingReply_.store(false);
  return SendLocked(notice);
}

// The current request's reply. One that does not decode is answered by a
// transmission at once; a good one is reported.
bool CModbus::TakeReplyLocked(const ModbusFrame& frame, std::optional<Notice>& notice) {
  awaitingReply_.store(false);
  syncing_ = false;
  draining_ = false;
  DisarmTimerLocked();
  if (frame.bytes[1] == kReadFunction) {
    const std::uint32_t start = CCommand().GetAddress(group_, requestIndex_);
    if (!DecodeReadData(status_, start, frame.bytes + 3, frame.bytes[2])) return SendLocked(notice);
  }
  if (IsWriteGroup(group_) && writeData_) writeData_ += CCommand().GetByteCount(group_, requestIndex_);
  ++requestIndex_;
  attemptCount_ = 0;
  NewRequestLocked();
  notice = MakeNotice(RecvDataMessage());
  return true;
}

// Every transmission before the sync has been answered or never will be.
// The request goes out once no later transmission of the sync is owed: the
// controller would answer those first.
bool CModbus::OnSyncAnsweredLocked(const OwedReplies::Claim& claim, std::optional<Notice>& notice) {
  if (!draining_) WatchLocked(SyncEvent::Kind::Answered, static_cast<std::uint32_t>(claim.number - syncFirst_));
  if (!line_->Owes(sync_)) return EndSyncLocked(notice);
  draining_ = true;
  ArmTimerLocked(std::chrono::ceil<std::chrono::milliseconds>(line_->QuietPeriod()));
  return false;
}

bool CModbus::EndSyncLocked(std::optional<Notice>& notice) {
  notice = TransmitLocked();
  return true;
}

// The controller is still working through what it owes: the quiet period
// starts again.
void CModbus::OnOwedReplyLocked() {
  if (!syncing_) return;
  quietPeriods_ = 0;
  ArmTimerLocked(std::chrono::ceil<std::chrono::milliseconds>(line_->QuietPeriod()));
}

// The line stayed quiet for the quiet period: the sync goes out again, or,
// after three such periods in a row, the request is given up.
bool CModbus::OnQuietLocked(std::optional<Notice>& notice) {
  if (draining_) return EndSyncLocked(notice);  // their replies were lost
  if (++quietPeriods_ < static_cast<int>(kGiveUpAttempt)) return TransmitSyncLocked(notice);
  WatchLocked(SyncEvent::Kind::GivenUp, syncSent_ - 1);
  attemptCount_ = kGiveUpAttempt;
  notice = TransmitLocked();
  return true;
}

void CModbus::WatchSyncs(SyncWatcher watcher) { g_syncWatcher.store(watcher); }

void CModbus::WatchLocked(SyncEvent::Kind kind, std::uint32_t attempt) const {
  const SyncWatcher watcher = g_syncWatcher.load();
  if (!watcher) return;
  SyncEvent event;
  event.kind = kind;
  event.attempt = attempt;
  event.sent = syncSent_;
  event.testData = syncData_;
  event.requestIndex = requestIndex_;
  watcher(event);
}

// The timer: the quiet period of a sync, or the reply time-out.
bool CModbus::OnTimerLocked(std::optional<Notice>& notice) {
  if (syncing_) return OnQuietLocked(notice);
  if (!awaitingReply_.exchange(false)) return false;  // the reply has taken the request
  return SendLocked(notice);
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
  std::lock_guard<std::mutex> lock(g_gate);
  CModbus* active = g_active.load();
  if (!active || active->stopped_ || active->failed_ || active->serial_ != serial ||
      active->timerTicket_ != ticket) {
    return;
  }
  if (active->OnTimerLocked(notice)) QueueLocked(*notice);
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
