#include "link/OwedReplies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The line's book on a script of transmissions and replies, in the order
// their first bytes went or came, with the times in ms: which request each
// reply is counted for, and when the entries waiting behind the last reply
// settle. The reply time-out is 100 ms unless a case says otherwise.
namespace {

using Clock = OwedReplies::Clock;
using std::chrono::milliseconds;

const Clock::time_point kZero = Clock::time_point{} + std::chrono::hours(1);
Clock::time_point At(int ms) { return kZero + milliseconds(ms); }

// Reads of one size from slave 1: every reply fits every entry.
OwedReplies::Form Read() {
  OwedReplies::Form form;
  form.slave = 1;
  form.function = 0x03;
  form.byteCount = 2;
  return form;
}

struct Step {
  char kind;               // 's': request sent; 'r': a good reply; 'f': a frame that answers nothing
  std::uint64_t request;   // 's': the request sent; 'r': the request it must be counted for (0: none)
  int at;                  // ms: the transmission's end, or the reply's first byte
  int end = 0;             // 'r', 'f': ms when it came whole
};

struct BookCase {
  const char* name;
  std::vector<Step> steps;
  int settlesAt;  // ms, seen at the last step's end; -1: nothing waits
  int timeOutMs = 100;
};

class OwedRepliesScript : public ::testing::TestWithParam<BookCase> {};

TEST_P(OwedRepliesScript, CountsRepliesInOrderAndSettlesAtTheControllersPace) {
  const BookCase& c = GetParam();
  OwedReplies book;
  book.SetTimeOut(milliseconds(c.timeOutMs));
  int now = 0;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    if (s.kind == 's') {
      book.Transmitted(Read(), s.request, At(s.at));
      now = s.at;
      continue;
    }
    const OwedReplies::Start start{book.Transmissions(), At(s.at)};
    const std::optional<OwedReplies::Claim> claim = book.FirstClaim(Read(), start);
    if (s.kind == 'f' || !claim) {
      EXPECT_EQ(s.request, 0u) << "the reply answers nothing on the book";
      book.ReplyEnded(At(s.end));
    } else {
      EXPECT_EQ(claim->request, s.request);
      book.Answered(*claim, start, At(s.end));
    }
    now = s.end;
  }
  const std::optional<Clock::time_point> due = book.SettlesAt(At(now));
  if (c.settlesAt < 0) {
    EXPECT_FALSE(due.has_value());
  } else {
    ASSERT_TRUE(due.has_value());
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(*due - kZero).count(), c.settlesAt);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Book, OwedRepliesScript,
    ::testing::Values(
        // Clean: the reply answers its request and nothing waits.
        BookCase{"Clean", {{'s', 1, 0}, {'r', 1, 2, 5}}, -1},
        // A lost reply: the resend's reply is counted for the first
        // transmission; the resend waits a pace of 103 ms plus the margin.
        BookCase{"LostReply", {{'s', 1, 0}, {'s', 1, 100}, {'r', 1, 103, 110}}, 110 + 103 + 50},
        // A slow spell of 200 ms: the resend, queued behind the late reply,
        // may come 200 ms after it ends.
        BookCase{"SlowSpell", {{'s', 1, 0}, {'s', 1, 100}, {'r', 1, 200, 205}}, 205 + 200 + 50},
        // ... and its reply comes then: nothing waits any more.
        BookCase{"SlowSpellAnswered", {{'s', 1, 0}, {'s', 1, 100}, {'r', 1, 200, 205}, {'r', 1, 405, 410}}, -1},
        // A reply queued behind another took 200 ms from the controller's
        // turn to it, not 305 from its transmission.
        BookCase{"PaceCountsFromTheTurn",
                 {{'s', 1, 0}, {'s', 1, 100}, {'s', 2, 150}, {'r', 1, 200, 205}, {'r', 1, 405, 410}},
                 410 + 200 + 50},
        // A frame that answers nothing still ends a reply on the line.
        BookCase{"AnyFrameEndsAReply", {{'s', 1, 0}, {'s', 1, 100}, {'r', 1, 200, 205}, {'f', 0, 290, 300}},
                 300 + 200 + 50},
        // A prompt reply: the pace is at least one time-out.
        BookCase{"AtLeastOneTimeOut", {{'s', 1, 0}, {'s', 2, 10}, {'r', 1, 20, 25}}, 25 + 100 + 50},
        // A reply 2 s late still answers its own request, not a later one;
        // its pace holds the line until its entry passes the horizon.
        BookCase{"TwoSecondsLate",
                 {{'s', 1, 0}, {'s', 1, 100}, {'s', 1, 200}, {'s', 2, 300}, {'s', 2, 400}, {'r', 1, 2000, 2005}},
                 2500},
        // A given-up request (1) on a silent controller; the road started
        // again at 2 s: its reply is counted for the old request, and the
        // line waits no longer than the old entry's horizon.
        BookCase{"RestartSoonerThanTheHorizon",
                 {{'s', 1, 0}, {'s', 1, 100}, {'s', 1, 200}, {'s', 2, 2000}, {'r', 1, 2003, 2008}}, 2500},
        // ... started again at 2.8 s: the old entries are forgotten.
        BookCase{"RestartLaterThanTheHorizon",
                 {{'s', 1, 0}, {'s', 1, 100}, {'s', 1, 200}, {'s', 2, 2800}, {'r', 2, 2803, 2808}}, -1},
        // The horizon counts in time-outs: at 1 s, 3 s is well within it.
        BookCase{"HorizonInTimeOuts",
                 {{'s', 1, 0}, {'s', 1, 1000}, {'s', 1, 2000}, {'s', 2, 3000}, {'r', 1, 3003, 3008}},
                 3008 + 3003 + 500, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// Waiting entries settle: a later reply is the next request's.
TEST(OwedReplies, SettledEntriesAreNoLongerCountedFor) {
  OwedReplies book;
  book.Transmitted(Read(), 1, At(0));
  book.Transmitted(Read(), 1, At(100));
  const OwedReplies::Start first{book.Transmissions(), At(200)};
  book.Answered(*book.FirstClaim(Read(), first), first, At(205));
  const std::optional<Clock::time_point> due = book.SettlesAt(At(300));
  ASSERT_TRUE(due.has_value());
  book.Settle();
  EXPECT_FALSE(book.SettlesAt(*due).has_value());
  book.Transmitted(Read(), 2, *due);
  const OwedReplies::Start next{book.Transmissions(), *due + milliseconds(3)};
  const std::optional<OwedReplies::Claim> claim = book.FirstClaim(Read(), next);
  ASSERT_TRUE(claim.has_value());
  EXPECT_EQ(claim->request, 2u);
}

// An entry past the horizon is no longer expected, whatever else the line
// carries: the book empties of itself.
TEST(OwedReplies, EntriesPastTheHorizonAreForgotten) {
  OwedReplies book;
  book.Transmitted(Read(), 1, At(0));
  book.Transmitted(Read(), 2, At(10));
  const OwedReplies::Start start{book.Transmissions(), At(20)};
  book.Answered(*book.FirstClaim(Read(), start), start, At(25));
  ASSERT_TRUE(book.SettlesAt(At(30)).has_value());
  EXPECT_FALSE(book.SettlesAt(At(10) + book.Horizon()).has_value());
  EXPECT_FALSE(book.FirstClaim(Read(), {book.Transmissions(), At(10) + book.Horizon()}).has_value());
}

}  // namespace
