/*
 * Chooses one value text from a parenthesized branch expression. Analyze normalizes the text and
 * cuts it at "?" into at most ten records through ParseBranch, SplitValue and FindOperator;
 * Evaluate then returns the value of the first record whose condition holds.
 */
#include "data/CBrunchAnal.h"

#include <cstring>

#include "data/MbText.h"
#include "data/TextNumber.h"

const char* CBrunchAnal::Analyze(const char* text) {
  m_choiceCut = false;
  const std::string inner = Normalize(text ? text : "");
  int count = 0;
  if (!inner.empty()) {
    std::size_t p = 0;
    // Only ten branches are parsed; text after the tenth "?" is dropped. E.g. "(1<2:A?B)" gives
    // records "1<2:A" and "B", count 2.
    for (; count < kMaxBranches; ++count) {
      const std::size_t q = MbText::Find(inner, '?', p);
      ParseBranch(std::string_view(inner).substr(p, q == std::string::npos ? q : q - p), m_records[count]);
      if (q == std::string::npos) {
        ++count;
        break;
      }
      p = q + 1;
    }
  }
  return Evaluate(count);
}

std::string CBrunchAnal::Normalize(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = MbText::CharLength(text, i);
    if (n == 2 && text[i] == '\x81' && text[i + 1] == '\x40') {
      i += 2;  // full-width space: two spaces, removed like every space
      continue;
    }
    if (text[i] != ' ') out.append(text.substr(i, n));
    i += n;
  }
  // Parentheses are checked after spaces are gone, so " ( a ) " gives "a".
  if (out.size() < 2 || out.front() != '(' || out.back() != ')') return {};
  return out.substr(1, out.size() - 2);
}

void CBrunchAnal::ParseBranch(std::string_view branch, BranchRecord& record) {
  record = BranchRecord{};
  const std::string_view condition = SplitValue(branch, record);
  if (condition.empty()) return;  // always holds
  const std::size_t k = FindOperator(condition, record);
  // "DUMMY" and conditions without operator keep left and right at 0; an operator is one
  // character, so "3<5" gives 3 and 5.
  if (record.op == BranchRecord::kAlways || record.op == BranchRecord::kNone) return;
  record.left = TextNumber::ToInt32(condition.substr(0, k));
  record.right = TextNumber::ToInt32(condition.substr(k + 1));
}

std::string_view CBrunchAnal::SplitValue(std::string_view branch, BranchRecord& record) {
  const std::size_t colon = MbText::Find(branch, ':');
  const std::string_view value = colon == std::string_view::npos ? branch : branch.substr(colon + 1);
  const std::size_t n = std::min<std::size_t>(value.size(), BranchRecord::kValueSize - 1);
  std::memcpy(record.value, value.data(), n);
  record.value[n] = '\0';
  record.valueCut = n < value.size();
  return colon == std::string_view::npos ? std::string_view{} : branch.substr(0, colon);
}

std::size_t CBrunchAnal::FindOperator(std::string_view condition, BranchRecord& record) {
  static constexpr std::string_view kOperators[] = {"<", ">", "=", "DUMMY"};
  // The list order decides, not the position: a condition holding both "<" and "=" counts as "<".
  // The index becomes the code, matching kLess to kAlways.
  for (int code = 0; code < 4; ++code) {
    const std::size_t k = MbText::Find(condition, kOperators[code]);
    if (k != std::string_view::npos) {
      record.op = code;
      return k;
    }
  }
  record.op = BranchRecord::kNone;
  return std::string_view::npos;
}

const char* CBrunchAnal::Evaluate(int count) {
  m_result.clear();
  m_choiceCut = false;
  // Records after the chosen one keep matched 0; kNone never holds, and no holding branch leaves
  // the result empty.
  for (int i = 0; i < count && i < kMaxBranches; ++i) {
    BranchRecord& r = m_records[i];
    const bool holds = (r.op == BranchRecord::kLess && r.left < r.right) ||
                       (r.op == BranchRecord::kGreater && r.left > r.right) ||
                       (r.op == BranchRecord::kEqual && r.left == r.right) ||
                       r.op == BranchRecord::kAlways;
    r.matched = holds ? 1 : 0;
    if (holds) {
      m_result = r.value;
      m_choiceCut = r.valueCut;
      break;
    }
  }
  return m_result.c_str();
}
