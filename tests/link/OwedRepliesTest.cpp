#include "link/OwedReplies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The line's book on a script of transmissions and replies, in the order
// their first bytes went or came, with the times in ms: which request each
// reply is counted for, whether a request that comes next needs a sync, and
// how long the line may then stay quiet before the sync goes out again. The
// reply time-out is 100 ms unless a case says otherwise. The port may close
// and open again, or the line be retuned, on the way.
namespace {

using Clock = OwedReplies::Clock;
using std::chrono::milliseconds;

const Clock::time_point kZero = Clock::time_point{} + std::chrono::hours(1);
Clock::time_point At(int ms) { return kZero + milliseconds(ms); }
constexpr std::uint64_t kNextRequest = 1000;

// Reads of one size from slave 1: every read reply fits every read entry.
OwedReplies::Form Read() {
  OwedReplies::Form form;
  form.slave = 1;
  form.function = 0x03;
  form.byteCount = 2;
  return form;
}

// An echo of slave 1: the scripts' syncs and echo tests carry this test data.
OwedReplies::Form Echo() {
  OwedReplies::Form form;
  form.slave = 1;
  form.function = OwedReplies::kEchoFunction;
  form.fields = {0x00, 0x00, 0x12, 0x34};
  return form;
}

// An exception to the echo: its header alone.
OwedReplies::Form EchoException() {
  OwedReplies::Form form;
  form.slave = 1;
  form.function = OwedReplies::kEchoFunction;
  return form;
}

struct Step {
  char kind;              // sent: 's' a read, 'y' a sync, 't' an echo test; came: 'r' a read reply,
                          // 'e' an echo, 'x' an exception to the echo, 'f' a frame that answers
                          // nothing; 'c' the port closed and opened, or the line retuned
  std::uint64_t request;  // sent: its request; came: the request it must be counted for (0: none)
  int at;                 // ms: the transmission's end, or the reply's first byte
  int end = 0;            // came: ms when it came whole
};

struct BookCase {
  const char* name;
  std::vector<Step> steps;
  bool syncNext;  // a read request that comes next needs a sync
  int quietMs;    // the quiet period then
  int timeOutMs = 100;
};

class OwedRepliesScript : public ::testing::TestWithParam<BookCase> {};

TEST_P(OwedRepliesScript, CountsRepliesInOrderAndAsksForASyncWhileValuesAreOwed) {
  const BookCase& c = GetParam();
  OwedReplies book;
  book.SetTimeOut(milliseconds(c.timeOutMs));
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    if (s.kind == 's' || s.kind == 't') {
      book.Transmitted(s.kind == 's' ? Read() : Echo(), s.request, At(s.at));
      continue;
    }
    if (s.kind == 'y') {
      book.SyncTransmitted(Echo(), s.request, At(s.at));
      continue;
    }
    if (s.kind == 'c') {
      book.ForgetEntries();
      continue;
    }
    const OwedReplies::Start start{book.Transmissions(), At(s.at)};
    const OwedReplies::Form form = s.kind == 'e' ? Echo() : s.kind == 'x' ? EchoException() : Read();
    const std::optional<OwedReplies::Claim> claim =
        s.kind == 'f' ? std::nullopt : book.FirstClaim(form, start, s.kind != 'x');
    if (!claim) {
      EXPECT_EQ(s.request, 0u) << "the reply answers nothing on the book";
      book.ReplyEnded(At(s.end));
    } else {
      EXPECT_EQ(claim->request, s.request);
      book.Answered(*claim, start, At(s.end));
    }
  }
  EXPECT_EQ(book.OwesValuesBesides(kNextRequest), c.syncNext);
  EXPECT_EQ(std::chrono::duration_cast<milliseconds>(book.QuietPeriod()).count(), c.quietMs);
}

INSTANTIATE_TEST_SUITE_P(
    Book, OwedRepliesScript,
    ::testing::Values(
        // Clean: the reply answers its request and nothing is owed.
        BookCase{"Clean", {{'s', 1, 0}, {'r', 1, 2, 5}}, false, 150},
        // A lost reply: the resend's reply is counted for the first
        // transmission; the resend's own may still come, so the next
        // request syncs; a pace of 103 ms plus the margin.
        BookCase{"LostReply", {{'s', 1, 0}, {'s', 1, 100}, {'r', 1, 103, 110}}, true, 103 + 50},
        // A slow spell of 200 ms: the resend is owed behind the late reply.
        BookCase{"SlowSpell", {{'s', 1, 0}, {'s', 1, 100}, {'r', 1, 200, 205}}, true, 200 + 50},
        // ... and its reply comes: nothing is owed, the pace is forgotten.
        BookCase{"SlowSpellAnswered", {{'s', 1, 0}, {'s', 1, 100}, {'r', 1, 200, 205}, {'r', 1, 405, 410}}, false,
                 150},
        // A reply queued behind another took 200 ms from the controller's
        // turn to it, not 305 from its transmission.
        BookCase{"PaceCountsFromTheTurn",
                 {{'s', 1, 0}, {'s', 1, 100}, {'s', 2, 150}, {'r', 1, 200, 205}, {'r', 1, 405, 410}}, true,
                 200 + 50},
        // A frame that answers nothing still ends a reply on the line: the
        // controller turned to the next request then.
        BookCase{"AnyFrameEndsAReply",
                 {{'s', 1, 0}, {'s', 1, 100}, {'s', 1, 150}, {'r', 1, 200, 205}, {'f', 0, 290, 300},
                  {'r', 1, 700, 705}},
                 true, 400 + 50},
        // A prompt reply: the pace is at least one time-out.
        BookCase{"AtLeastOneTimeOut", {{'s', 1, 0}, {'s', 2, 10}, {'r', 1, 20, 25}}, true, 100 + 50},
        // A reply 2 s late still answers its own request, not a later one.
        BookCase{"TwoSecondsLate",
                 {{'s', 1, 0}, {'s', 1, 100}, {'s', 1, 200}, {'s', 2, 300}, {'s', 2, 400}, {'r', 1, 2000, 2005}},
                 true, 2000 + 50},
        // No pace is believed beyond the horizon of 25 time-outs.
        BookCase{"PaceAtMostTheHorizon", {{'s', 1, 0}, {'s', 2, 10}, {'r', 1, 4000, 4005}}, true, 2500 + 50},
        // The horizon counts in time-outs: at 1 s, 4 s is well within it.
        BookCase{"HorizonInTimeOuts", {{'s', 1, 0}, {'s', 2, 10}, {'r', 1, 4000, 4005}}, true, 4000 + 500, 1000},
        // A given-up request on a silent controller stays owed, however long
        // ago: the road started again syncs first, and the sync's reply
        // settles everything before it.
        BookCase{"GivenUpStaysOwed", {{'s', 1, 0}, {'s', 1, 100}, {'s', 1, 200}}, true, 150},
        BookCase{"SyncSettlesEverythingBefore",
                 {{'s', 1, 0}, {'s', 1, 100}, {'s', 1, 200}, {'y', 2, 60000}, {'e', 2, 60003, 60008}}, false, 150},
        // Owed replies that come before the sync's are counted for their
        // own transmissions.
        BookCase{"OwedRepliesComeFirst",
                 {{'s', 1, 0}, {'s', 1, 100}, {'y', 2, 150}, {'r', 1, 200, 205}, {'r', 1, 405, 410},
                  {'e', 2, 415, 420}},
                 false, 150},
        // An exception to the echo answers the sync as well.
        BookCase{"ExceptionAnswersTheSync", {{'s', 1, 0}, {'s', 1, 100}, {'y', 2, 150}, {'x', 2, 155, 160}}, false,
                 150},
        // The sync sent again: the first echo settles everything before the
        // first transmission; the owed second one calls for no sync.
        BookCase{"OwedSyncsCallForNoSync", {{'s', 1, 0}, {'y', 2, 10}, {'y', 2, 160}, {'e', 2, 170, 175}}, false,
                 160 + 50},
        // A read reply is never counted for an echo, nor an echo for a read.
        BookCase{"EchoAndReadNeverMix", {{'y', 2, 0}, {'r', 0, 10, 15}, {'s', 3, 20}, {'e', 2, 30, 35}}, true,
                 150},
        // The port closed while read replies were owed: the controller may
        // still send them. The entries go and the pace starts again; the
        // values stay owed from before.
        BookCase{"ClosedWithValuesOwed", {{'s', 1, 0}, {'s', 1, 100}, {'r', 1, 300, 305}, {'c', 0, 0}}, true, 150},
        // ... but not when only an echo test was owed.
        BookCase{"ClosedWithAnEchoTestOwed", {{'t', 1, 0}, {'t', 1, 100}, {'e', 1, 150, 155}, {'c', 0, 0}}, false,
                 150},
        // An echo test's reply settles nothing from before: an old one could
        // have answered it.
        BookCase{"EchoTestSettlesNothingFromBefore", {{'s', 1, 0}, {'c', 0, 0}, {'t', 2, 500}, {'e', 2, 510, 515}},
                 true, 150},
        BookCase{"SyncSettlesWhatWasOwedFromBefore", {{'s', 1, 0}, {'c', 0, 0}, {'y', 2, 500}, {'e', 2, 510, 515}},
                 false, 150},
        // Closed again before the sync's reply came: still owed.
        BookCase{"ClosedAgainBeforeTheSyncsReply", {{'s', 1, 0}, {'c', 0, 0}, {'y', 2, 500}, {'c', 0, 0}}, true,
                 150}),
    [](const auto& info) { return std::string(info.param.name); });

// The sync's reply may be an exception: its header is expected while an
// echo is owed, and only then.
TEST(OwedReplies, AnExceptionToTheEchoIsExpectedOnlyWhileAnEchoIsOwed) {
  OwedReplies book;
  book.Transmitted(Read(), 1, At(0));
  EXPECT_TRUE(book.Expects(1, 0x03));
  EXPECT_FALSE(book.Expects(1, 0x88));
  book.Transmitted(Echo(), 2, At(10));
  EXPECT_TRUE(book.Expects(1, 0x88));
  EXPECT_FALSE(book.Expects(2, 0x88));
  EXPECT_FALSE(book.Expects(1, 0x83));
}

}  // namespace
