#include "link/OwedReplies.h"

#include <algorithm>

void OwedReplies::Transmitted(const Form& form, std::uint64_t request, Clock::time_point sent) {
  Forget(sent);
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

bool OwedReplies::Within(const Entry& entry, Clock::time_point at) const { return at - entry.sent < Horizon(); }

std::optional<OwedReplies::Claim> OwedReplies::FirstClaim(const Form& form, const Start& start,
                                                          bool fieldsKnown) const {
  for (const Entry& e : entries_) {
    if (e.number >= start.began) break;
    if (Within(e, start.at) && Matches(e.form, form, fieldsKnown)) return Claim{e.number, e.request};
  }
  return std::nullopt;
}

void OwedReplies::Answered(const Claim& claim, const Start& start, Clock::time_point end) {
  const auto claimed = Find(claim.number);
  if (claimed != entries_.end()) Learn(*claimed, start.at);
  EraseBelow(claim.number + 1);
  waitingBelow_ = start.began;
  ReplyEnded(end);
}

// The controller turned to the claimed request when it had come and the
// reply before had gone out.
void OwedReplies::Learn(const Entry& claimed, Clock::time_point start) {
  if (paces_.size() == kCapacity) paces_.erase(paces_.begin());
  paces_.push_back(Pace{start - std::max(claimed.sent, lastEnd_), claimed.sent + Horizon()});
}

void OwedReplies::Refused(const Claim& claim, Clock::time_point end) {
  const auto at = Find(claim.number);
  if (at != entries_.end()) entries_.erase(at);
  if (entries_.empty()) paces_.clear();
  ReplyEnded(end);
}

void OwedReplies::ReplyEnded(Clock::time_point end) { lastEnd_ = std::max(lastEnd_, end); }

// Quiet for the pace after the last reply, plus the margin: each pace
// learned holds the line no longer than its entry's horizon.
std::optional<OwedReplies::Clock::time_point> OwedReplies::SettlesAt(Clock::time_point now) {
  Forget(now);
  if (entries_.empty() || entries_.front().number >= waitingBelow_) return std::nullopt;
  const Clock::duration margin = timeOut_ / kMarginDivisor;
  Clock::time_point due = lastEnd_ + timeOut_ + margin;
  for (const Pace& p : paces_) due = std::max(due, std::min(lastEnd_ + p.taken + margin, p.until));
  return due;
}

void OwedReplies::Settle() { EraseBelow(waitingBelow_); }

std::deque<OwedReplies::Entry>::iterator OwedReplies::Find(std::uint64_t number) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.number == number; });
}

// Entries past the horizon are no longer waited for.
void OwedReplies::Forget(Clock::time_point now) {
  const auto kept = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return Within(e, now); });
  EraseBelow(kept == entries_.end() ? transmissions_ : kept->number);
  std::erase_if(paces_, [now](const Pace& p) { return p.until <= now; });
}

void OwedReplies::EraseBelow(std::uint64_t number) {
  while (!entries_.empty() && entries_.front().number < number) entries_.pop_front();
  if (entries_.empty()) paces_.clear();
}

void OwedReplies::Clear() {
  entries_.clear();
  waitingBelow_ = 0;
  paces_.clear();
  lastEnd_ = Clock::time_point{};
}
