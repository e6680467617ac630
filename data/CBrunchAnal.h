#pragma once

#include <string>
#include <string_view>

#include "data/BranchRecord.h"

// Branch expressions: (cond:value?cond:value?...?value). The value of the
// first branch whose condition holds is chosen; conditions compare two
// integers with "<", ">", "=" or always hold ("DUMMY", empty, none).
class CBrunchAnal {
public:
  static constexpr int kMaxBranches = 10;

  virtual ~CBrunchAnal() = default;

  // The chosen value text, empty when no branch holds or the text is not
  // enclosed in parentheses. Lives until the next analysis by this object.
  const char* Analyze(const char* text);

  // Full-width spaces become two spaces, spaces are removed, and the outer
  // parentheses are taken off (empty text without them).
  static std::string Normalize(std::string_view text);
  static void ParseBranch(std::string_view branch, BranchRecord& record);
  // Stores the value (cut at 51 characters, marked so) and returns the condition.
  static std::string_view SplitValue(std::string_view branch, BranchRecord& record);
  // Sets the operator code; returns the operator's position (npos for none).
  static std::size_t FindOperator(std::string_view condition, BranchRecord& record);
  // Chooses among the first count records.
  const char* Evaluate(int count);

  const BranchRecord& Record(int index) const { return m_records[index]; }
  // Whether the chosen value was longer than a record holds: the chosen text
  // is then only its beginning and must not be used.
  bool ChoiceCut() const { return m_choiceCut; }

private:
  BranchRecord m_records[kMaxBranches];
  std::string m_result;
  bool m_choiceCut = false;
};
