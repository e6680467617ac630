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
// form can claim.
//
// No wait by time can tell when an owed reply will come: the controller
// keeps its own pace. The link asks the controller instead (the sync, an
// echo): its reply shows that every entry before it has been answered or
// never will be. The book tells when a request needs one, and how long the
// line may stay quiet before the sync goes out again.
//
// A port closed or retuned does not make the controller forget: replies
// that carry values and were owed then are owed "from before" until a
// sync's reply settles them. The echo test's reply cannot: it is the same
// frame every time, and an old one could answer a new echo test.
class OwedReplies {
 public:
  using Clock = std::chrono::steady_clock;

  // The longest pace believed, in reply time-outs: one reply that took
  // longer does not stretch the sync's patience beyond it.
  static constexpr int kHorizonTimeOuts = 25;
  // What a reply may come later than the pace says, in reply time-outs.
  static constexpr int kMarginDivisor = 2;
  static constexpr std::uint32_t kEchoFunction = 0x08;
  static constexpr std::uint32_t kExceptionBit = 0x80;

  // What a master can tell replies apart by: the slave, the function, a
  // read's byte count, a write's or an echo's repeated fields.
  struct Form {
    std::uint32_t slave = 0;
    std::uint32_t function = 0;
    std::uint32_t byteCount = 0;              // of a read reply; 0 otherwise
    std::array<std::uint8_t, 4> fields = {};  // repeated by a write or echo reply; zero for a read
    bool operator==(const Form&) const = default;
    // An echo reply carries no values: it can never be taken for a read's
    // or a write's.
    bool CarriesValues() const { return function != kEchoFunction; }
  };
  // The entry a reply may answer: its number on the line and its request.
  struct Claim {
    std::uint64_t number = 0;
    std::uint64_t request = 0;
  };
  // Where a reply began: after how many transmissions, and when.
  struct Start {
    std::uint64_t began = 0;
    Clock::time_point at{};
  };

  // The line's reply time-out; the pace counts in it.
  void SetTimeOut(Clock::duration timeOut) { timeOut_ = timeOut; }
  Clock::duration Horizon() const { return timeOut_ * kHorizonTimeOuts; }

  // A transmission of `request` went out; it ended at `sent`.
  void Transmitted(const Form& form, std::uint64_t request, Clock::time_point sent);
  // The same for a sync: its reply settles the values owed from before too.
  void SyncTransmitted(const Form& form, std::uint64_t request, Clock::time_point sent);
  // Transmissions so far: a reply whose first byte came after n of them
  // answers one of those n at the latest.
  std::uint64_t Transmissions() const { return transmissions_; }

  // Whether a reply with this header may answer some entry.
  bool Expects(std::uint32_t slave, std::uint32_t function) const;
  bool ExpectsRead(std::uint32_t slave, std::uint32_t byteCount) const;
  // Whether a request other than `request` may still be answered with
  // values, or values are owed from before: the one whose turn it is must
  // not go out before a sync.
  bool OwesValuesBesides(std::uint64_t request) const;
  // Whether any reply that carries values may still come.
  bool OwesValues() const;
  // Whether some transmission of `request` is still unanswered.
  bool Owes(std::uint64_t request) const;

  // The first entry that a reply of `form`, begun at `start`, may answer:
  // one that went out before it. A reply that failed its check is matched on
  // its header alone (`fieldsKnown` false).
  std::optional<Claim> FirstClaim(const Form& form, const Start& start, bool fieldsKnown = true) const;
  // A good reply, begun at `start` and complete at `end`, answered `claim`:
  // that entry and every one before it are done with.
  void Answered(const Claim& claim, const Start& start, Clock::time_point end);
  // A bad reply to `claim`, complete at `end`: that entry alone is done with.
  void Refused(const Claim& claim, Clock::time_point end);
  // Some other frame came whole at `end`: the controller has turned to the
  // next request.
  void ReplyEnded(Clock::time_point end);

  // How long the line may stay quiet after a sync or an owed reply before
  // the sync goes out again: the longest a reply has taken since the book
  // was last empty (at least one time-out, at most the horizon), plus the
  // margin.
  Clock::duration QuietPeriod() const;

  // The port closed or the line was retuned: no owed reply can be read as
  // what it answers any more. The entries go; values owed stay owed from
  // before.
  void ForgetEntries();
  // The port was opened again after it closed with values owed.
  void OweValuesFromBefore() { fromBefore_ = true; }

 private:
  struct Entry {
    Form form;
    std::uint64_t request = 0;
    std::uint64_t number = 0;
    Clock::time_point sent{};
    bool sync = false;
  };
  // More entries than this: the oldest, unanswered for that many
  // transmissions, is no longer waited for.
  static constexpr std::size_t kCapacity = 256;

  static bool Matches(const Form& entry, const Form& reply, bool fieldsKnown);
  void Push(const Form& form, std::uint64_t request, Clock::time_point sent, bool sync);
  std::deque<Entry>::iterator Find(std::uint64_t number);
  void EraseBelow(std::uint64_t number);
  void Learn(const Entry& claimed, Clock::time_point start);

  std::deque<Entry> entries_;  // in transmission order
  std::uint64_t transmissions_ = 0;
  Clock::duration pace_{};       // the longest reply since the book was last empty
  Clock::time_point lastEnd_{};  // when the last reply came whole
  Clock::duration timeOut_ = std::chrono::milliseconds(100);
  bool fromBefore_ = false;  // values owed before the port closed or the line was retuned
};
