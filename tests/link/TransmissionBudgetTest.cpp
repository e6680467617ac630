#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/TransmissionBudget.h"

namespace {

// What each transmission of a request got: 'L' no usable reply (none in
// time, a bad CRC), 'G' a good frame held for confirmation that did not
// confirm, 'R' a good frame refused after all (it does not decode). The
// attempt numbers of the transmissions, and of the give-up (3) when the
// request is given up after them.
struct BudgetCase {
  const char* outcomes;
  std::vector<std::uint32_t> attempts;
};

class Budget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(Budget, GivesUpAfterThreeTransmissionsWithoutAUsableReplyOrSixInAll) {
  TransmissionBudget budget;
  std::vector<std::uint32_t> attempts;
  for (const char* outcome = GetParam().outcomes; *outcome; ++outcome) {
    const std::uint32_t attempt = budget.Next();
    attempts.push_back(attempt);
    if (attempt >= TransmissionBudget::kMaxUnanswered) break;
    budget.Transmitted();
    if (*outcome != 'L') budget.GoodFrame();
    if (*outcome == 'R') budget.FrameRefused();
  }
  EXPECT_EQ(attempts, GetParam().attempts);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Budget,
    ::testing::Values(BudgetCase{"LLLL", {0, 1, 2, 3}},           // three lost: given up, nothing sent
                      BudgetCase{"RRRR", {0, 1, 2, 3}},
                      BudgetCase{"GLLLL", {0, 0, 1, 2, 3}},        // a held frame costs nothing
                      BudgetCase{"LGLLL", {0, 1, 1, 2, 3}},
                      BudgetCase{"LLGGG", {0, 1, 2, 2, 2}},        // still going after two lost
                      BudgetCase{"GGGGGGG", {0, 0, 0, 0, 0, 0, 3}},  // six in all
                      BudgetCase{"LGLGGGG", {0, 1, 1, 2, 2, 2, 3}}),
    [](const auto& info) { return std::string(info.param.outcomes); });

TEST(Budget, ANewRequestStartsAfresh) {
  TransmissionBudget budget;
  for (int i = 0; i < 3; ++i) {
    budget.Next();
    budget.Transmitted();
  }
  EXPECT_EQ(budget.Next(), TransmissionBudget::kMaxUnanswered);
  budget.Reset();
  EXPECT_EQ(budget.Next(), 0u);
}

}  // namespace
