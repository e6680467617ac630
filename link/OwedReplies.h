#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

// The replies a line still owes: one entry for each transmission that no
// reply has answered yet, in the order they went out. It belongs to the
// open port, not to one exchange.
//
// The controller answers one request at a time, in the order they came. So
// a reply answers, at the earliest, the first entry of its form that went
// out before the reply began, and every entry before the one it answers will
// never be answered. A reply is therefore counted against that first entry:
// the current request's reply is one that no earlier request's entry of its
// form can claim. Entries that went out before a reply began wait at the
// controller behind it. Their replies come within a reply time-out after
// it, or no later than they would if they were as late as the latest reply
// since the book was last empty; otherwise not at all. Once the line has
// stayed quiet that long, they are settled. Until then no request goes out,
// so that a reply it gets cannot be theirs.
class OwedReplies {
 public:
  using Clock = std::chrono::steady_clock;

  // What a master can tell replies apart by: the slave, the function, a
  // read's byte count, a write's or an echo's repeated fields.
  struct Form {
    std::uint32_t slave = 0;
    std::uint32_t function = 0;
    std::uint32_t byteCount = 0;              // of a read reply; 0 otherwise
    std::array<std::uint8_t, 4> fields = {};  // repeated by a write or echo reply; zero for a read
    bool operator==(const Form&) const = default;
  };
  // The entry a reply may answer: its number on the line and its request.
  struct Claim {
    std::uint64_t number = 0;
    std::uint64_t request = 0;
  };

  // A transmission of `request` went out; it ended at `sent`.
  void Transmitted(const Form& form, std::uint64_t request, Clock::time_point sent);
  // Transmissions so far: a reply whose first byte came after n of them
  // answers one of those n at the latest.
  std::uint64_t Transmissions() const { return transmissions_; }

  // Whether a reply with this header may answer some entry.
  bool Expects(std::uint32_t slave, std::uint32_t function) const;
  bool ExpectsRead(std::uint32_t slave, std::uint32_t byteCount) const;

  // The first entry that a reply of `form`, begun after `began`
  // transmissions, may answer. A reply that failed its check is matched on
  // its header alone (`fieldsKnown` false).
  std::optional<Claim> FirstClaim(const Form& form, std::uint64_t began, bool fieldsKnown = true) const;
  // A good reply, begun at `start` after `began` transmissions and complete
  // at `now`, answered `claim`: that entry and every one before it are done
  // with. Those that went out before the reply began wait behind it (see
  // above; `timeOut` is the reply time-out).
  void Answered(const Claim& claim, std::uint64_t began, Clock::time_point start, Clock::time_point now,
                Clock::duration timeOut);
  // A bad reply to `claim`: that entry alone is done with.
  void Refused(const Claim& claim);

  // When the entries waiting behind the last reply are settled; none when
  // none wait.
  std::optional<Clock::time_point> SettlesAt() const;
  void Settle(Clock::time_point now);

  void Clear();

 private:
  struct Entry {
    Form form;
    std::uint64_t request = 0;
    std::uint64_t number = 0;
    Clock::time_point sent{};
  };
  // More entries than this: the oldest, unanswered for that many
  // transmissions, is no longer waited for.
  static constexpr std::size_t kCapacity = 256;
  // What a reply as late as the one before may vary by, in reply time-outs.
  static constexpr int kJitterDivisor = 4;

  static bool Matches(const Form& entry, const Form& reply, bool fieldsKnown);
  std::deque<Entry>::iterator Find(std::uint64_t number);
  void EraseBelow(std::uint64_t number);

  std::deque<Entry> entries_;  // in transmission order
  std::uint64_t transmissions_ = 0;
  std::uint64_t waitingBelow_ = 0;  // entries numbered below this wait behind the last reply
  Clock::duration lateness_{};      // of the latest reply since the book was last empty
  Clock::time_point settleAt_{};
};
