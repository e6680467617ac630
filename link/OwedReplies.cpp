#include "link/OwedReplies.h"

#include <algorithm>

void OwedReplies::Transmitted(const Form& form, std::uint64_t request, Clock::time_point sent) {
  if (entries_.size() == kCapacity) entries_.pop_front();
  entries_.push_back(Entry{form, request, transmissions_++, sent});
}

bool OwedReplies::Expects(std::uint32_t slave, std::uint32_t function) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.form.slave == slave && e.form.function == function; });
}

bool OwedReplies::ExpectsRead(std::uint32_t slave, std::uint32_t byteCount) const {
  Form read;
  read.slave = slave;
  read.function = 0x03;
  read.byteCount = byteCount;
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.form == read; });
}

bool OwedReplies::Matches(const Form& entry, const Form& reply, bool fieldsKnown) {
  if (fieldsKnown) return entry == reply;
  return entry.slave == reply.slave && entry.function == reply.function && entry.byteCount == reply.byteCount;
}

std::optional<OwedReplies::Claim> OwedReplies::FirstClaim(const Form& form, std::uint64_t began,
                                                          bool fieldsKnown) const {
  for (const Entry& e : entries_) {
    if (e.number >= began) break;
    if (Matches(e.form, form, fieldsKnown)) return Claim{e.number, e.request};
  }
  return std::nullopt;
}

void OwedReplies::Answered(const Claim& claim, std::uint64_t began, Clock::time_point start, Clock::time_point now,
                           Clock::duration timeOut) {
  const auto claimed = Find(claim.number);
  if (claimed != entries_.end()) lateness_ = std::max(lateness_, start - claimed->sent);
  EraseBelow(claim.number + 1);
  waitingBelow_ = began;
  settleAt_ = now + timeOut;
  const auto lastWaiting =
      std::find_if(entries_.rbegin(), entries_.rend(), [&](const Entry& e) { return e.number < began; });
  if (lastWaiting != entries_.rend()) {
    settleAt_ = std::max(settleAt_, lastWaiting->sent + lateness_ + timeOut / kJitterDivisor);
  }
}

void OwedReplies::Refused(const Claim& claim) {
  const auto at = Find(claim.number);
  if (at != entries_.end()) entries_.erase(at);
}

std::optional<OwedReplies::Clock::time_point> OwedReplies::SettlesAt() const {
  if (entries_.empty() || entries_.front().number >= waitingBelow_) return std::nullopt;
  return settleAt_;
}

void OwedReplies::Settle(Clock::time_point now) {
  if (now >= settleAt_) EraseBelow(waitingBelow_);
}

std::deque<OwedReplies::Entry>::iterator OwedReplies::Find(std::uint64_t number) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.number == number; });
}

void OwedReplies::EraseBelow(std::uint64_t number) {
  while (!entries_.empty() && entries_.front().number < number) entries_.pop_front();
  if (entries_.empty()) lateness_ = Clock::duration::zero();
}

void OwedReplies::Clear() {
  entries_.clear();
  waitingBelow_ = 0;
  lateness_ = Clock::duration::zero();
}
