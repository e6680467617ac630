/*
 * Keeps a bounded queue of unanswered transmissions, numbered in sending order, and scans it front
 * to back so the oldest matching entry wins. Answered drops the claimed entry and every earlier
 * one and learns the pace from it, while Refused drops only the claimed one. The pace is reset
 * whenever the queue empties and feeds QuietPeriod. ForgetEntries clears the queue but keeps
 * whether values were owed.
 */
#include "link/OwedReplies.h"

#include <algorithm>

void OwedReplies::Transmitted(const Form& form, std::uint64_t request, Clock::time_point sent) {
  Push(form, request, sent, false);
}

void OwedReplies::SyncTransmitted(const Form& form, std::uint64_t request, Clock::time_point sent) {
  Push(form, request, sent, true);
}

void OwedReplies::Push(const Form& form, std::uint64_t request, Clock::time_point sent, bool sync) {
  // At capacity the oldest entry goes first, so the queue never exceeds kCapacity, while numbers
  // keep rising.
  if (entries_.size() == kCapacity) entries_.pop_front();
  entries_.push_back(Entry{form, request, transmissions_++, sent, sync});
}

// An exception to the echo answers an echo: the sync's reply may be one.
bool OwedReplies::Expects(std::uint32_t slave, std::uint32_t function) const {
  // An exception reply to an echo has function 0x88, so it is looked up as the echo it answers.
  const std::uint32_t asked = function == (kEchoFunction | kExceptionBit) ? kEchoFunction : function;
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.form.slave == slave && e.form.function == asked; });
}

bool OwedReplies::ExpectsRead(std::uint32_t slave, std::uint32_t byteCount) const {
  Form read;
  read.slave = slave;
  read.function = 0x03;
  read.byteCount = byteCount;
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.form == read; });
}

bool OwedReplies::OwesValuesBesides(std::uint64_t request) const {
  return fromBefore_ || std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
           return e.request != request && e.form.CarriesValues();
         });
}

bool OwedReplies::OwesValues() const {
  return fromBefore_ ||
         std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.form.CarriesValues(); });
}

bool OwedReplies::Owes(std::uint64_t request) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.request == request; });
}

bool OwedReplies::Matches(const Form& entry, const Form& reply, bool fieldsKnown) {
  if (fieldsKnown) return entry == reply;
  return entry.slave == reply.slave && entry.function == reply.function && entry.byteCount == reply.byteCount;
}

std::optional<OwedReplies::Claim> OwedReplies::FirstClaim(const Form& form, const Start& start,
                                                          bool fieldsKnown) const {
  for (const Entry& e : entries_) {
    // Entries are in number order, so the first one at or after the reply's start ends the search.
    // For example, with began 5, entries 3 and 4 are tried and 5 stops it.
    if (e.number >= start.began) break;
    if (Matches(e.form, form, fieldsKnown)) return Claim{e.number, e.request};
  }
  return std::nullopt;
}

void OwedReplies::Answered(const Claim& claim, const Start& start, Clock::time_point end) {
  const auto claimed = Find(claim.number);
  if (claimed != entries_.end()) {
    Learn(*claimed, start.at);
    if (claimed->sync) fromBefore_ = false;
  }
  // Erasing by number removes the claim and every earlier entry even if the claimed entry was
  // already dropped.
  EraseBelow(claim.number + 1);
  ReplyEnded(end);
}

// The controller turned to the claimed request when it had come and the
// reply before had gone out.
void OwedReplies::Learn(const Entry& claimed, Clock::time_point start) {
  // The reply is timed from the later of the send and the previous reply's end. For example, sent
  // at 0, last end at 30 ms and start at 80 ms gives 50 ms, which is kept only if it exceeds the
  // pace.
  pace_ = std::max(pace_, start - std::max(claimed.sent, lastEnd_));
}

void OwedReplies::Refused(const Claim& claim, Clock::time_point end) {
  const auto at = Find(claim.number);
  if (at != entries_.end()) entries_.erase(at);
  if (entries_.empty()) pace_ = {};
  ReplyEnded(end);
}

void OwedReplies::ReplyEnded(Clock::time_point end) { lastEnd_ = std::max(lastEnd_, end); }

OwedReplies::Clock::duration OwedReplies::QuietPeriod() const {
  // With a 100 ms time-out, a pace of 0 becomes 100 + 50 = 150 ms, and a pace of 4 s is capped at
  // 2.5 s + 50 ms.
  return std::clamp(pace_, timeOut_, Horizon()) + timeOut_ / kMarginDivisor;
}

std::deque<OwedReplies::Entry>::iterator OwedReplies::Find(std::uint64_t number) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.number == number; });
}

void OwedReplies::EraseBelow(std::uint64_t number) {
  while (!entries_.empty() && entries_.front().number < number) entries_.pop_front();
  if (entries_.empty()) pace_ = {};
}

void OwedReplies::ForgetEntries() {
  fromBefore_ = OwesValues();
  entries_.clear();
  pace_ = {};
  lastEnd_ = Clock::time_point{};
}
