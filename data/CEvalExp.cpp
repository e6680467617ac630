/*
 * Evaluates an integer expression written as a parenthesised text by rewriting the text in place
 * until the group becomes its value text. EvalParen checks the length and the opening parenthesis
 * and calls EvalGroup, which reduces nested groups, then applies the last operator of its own
 * level through EvalOperator again and again. The operand finders may evaluate further groups.
 * Each rewrite goes through ReplaceText, which holds the text within kMaxLength, and any failure
 * stores one of the fixed messages in m_error and returns false.
 */
#include "data/CEvalExp.h"

#include "data/TextNumber.h"

namespace {

// The messages Fail stores in m_error.
const char* const kParenError = "式の構文エラー、カッコの位置が不正です\n";
const char* const kLeftError = "式の構文エラー\n左辺の値が取得できませんでした\n";
const char* const kRightError = "式の構文エラー\n右辺の値が取得できませんでした\n";
const char* const kDivideError = "0による除算が行われました\n";
const char* const kLengthError = "置換後の文字数が多すぎます\n";

char At(const std::string& text, std::size_t i) { return i < text.size() ? text[i] : '\0'; }

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// Position of the ")" that closes the group opened at pos, or npos.
std::size_t MatchingClose(const std::string& text, std::size_t pos) {
  int depth = 0;
  for (std::size_t i = pos; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    // A ')' met before any '(' takes the depth below zero and does not end the search.
    if (text[i] == ')' && --depth == 0) return i;
  }
  return std::string::npos;
}

// Sums, differences and products wrap around in 32 bits.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

std::string CEvalExp::ValueText(std::int32_t value) {
  // Wrapping negatives in parentheses puts their minus inside a group, which FindLastOperator
  // skips, so it is never taken as an operator of the outer level; e.g. -5 becomes "(-5)".
  return value >= 0 ? std::to_string(value) : "(" + std::to_string(value) + ")";
}

bool CEvalExp::Fail(const char* message) {
  m_error = message;
  return false;
}

bool CEvalExp::EvalParen(std::string& text, std::int32_t& value) {
  m_error.clear();
  // Over-long input is cut to kMaxLength before evaluation.
  if (text.size() > kMaxLength) text.resize(kMaxLength);
  if (At(text, 0) != '(') return Fail(kParenError);
  return EvalGroup(text, 0, value);
}

bool CEvalExp::EvalGroup(std::string& text, std::size_t pos, std::int32_t& value) {
  // The number right after '(' is the group's value when no operator follows, as in "(7)".
  std::int32_t v = TextNumber::ToInt32(std::string_view(text).substr(pos + 1));
  int depth = 0;
  std::size_t i = pos + 1;
  do {
    const char c = At(text, i);
    if (c == '\0') return Fail(kParenError);
    if (c == '(') {
      if (!EvalGroup(text, i, v)) return false;
      if (v < 0) ++depth;  // the value text "(-n)" opens a parenthesis of its own
    } else if (c == ')') {
      --depth;
    }
    ++i;
  } while (!(depth == 0 && At(text, i) == ')'));

  // The last operator at this level is applied first and its operands are replaced by the result,
  // so "(2*3+4)" becomes "(2*7)" and then 14, with no precedence between operators.
  for (std::size_t op; (op = FindLastOperator(text, pos + 1)) != std::string::npos;)
    if (!EvalOperator(text, op, v)) return false;

  // The closing parenthesis is sought again because the text inside the group has been rewritten.
  const std::size_t close = MatchingClose(text, pos);
  if (close == std::string::npos) return Fail(kParenError);
  if (!ReplaceText(text, pos, close - pos + 1, ValueText(v))) return false;
  value = v;
  return true;
}

std::size_t CEvalExp::FindLastOperator(const std::string& text, std::size_t from) {
  std::size_t last = std::string::npos;
  int depth = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
    } else if (depth == 0 && IsOperator(c)) {
      last = i;
    }
  }
  return last;
}

bool CEvalExp::LeftOperand(std::string& text, std::size_t& position, std::size_t& start, std::int32_t& value) {
  // Scans left from the operator to the nearest ')', digit or '('.
  for (std::size_t i = position; i-- > 0;) {
    const char c = text[i];
    if (c == ')') {
      // A parenthesised negative value such as (-5).
      const std::size_t open = text.rfind('(', i);
      if (open == std::string::npos) return Fail(kLeftError);
      const std::size_t before = text.size();
      if (!EvalGroup(text, open, value)) return false;
      // Re-evaluating the group may change the text's length before the operator, so the operator
      // position is moved by the difference.
      position = position + text.size() - before;
      start = open;
      return true;
    }
    if (TextNumber::IsDigit(c)) {
      while (i > 0 && TextNumber::IsDigit(text[i - 1])) --i;
      start = i;
      value = TextNumber::ToInt32(std::string_view(text).substr(i));
      return true;
    }
    if (c == '(') {
      // An operator that opens its group has a left value of 0, so a leading "-3" is computed as 0
      // - 3.
      start = i + 1;  // no left operand
      value = 0;
      return true;
    }
  }
  return Fail(kLeftError);
}

bool CEvalExp::RightOperand(std::string& text, std::size_t position, std::size_t& end, std::int32_t& value) {
  for (std::size_t i = position + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ')') return Fail(kRightError);  // no right operand
    if (c != '(' && !TextNumber::IsDigit(c)) continue;
    // A group on the right is evaluated first: a non-negative result leaves digits at i, a
    // negative one leaves "(-n)", whose ')' becomes the end.
    if (c == '(' && !EvalGroup(text, i, value)) return false;
    if (TextNumber::IsDigit(text[i])) {
      if (c != '(') value = TextNumber::ToInt32(std::string_view(text).substr(i));
      end = i;
      while (TextNumber::IsDigit(At(text, end + 1))) ++end;
      return true;
    }
    if (text[i] == '(') {
      end = text.find(')', i);
      return end != std::string::npos || Fail(kRightError);
    }
    return Fail(kRightError);
  }
  return Fail(kRightError);
}

bool CEvalExp::EvalOperator(std::string& text, std::size_t position, std::int32_t& value) {
  std::size_t start = 0;
  std::size_t end = 0;
  std::int32_t left = 0;
  std::int32_t right = 0;
  if (!LeftOperand(text, position, start, left)) return false;
  // After the left side may have been rewritten, the operator position must still hold an
  // operator.
  if (start > position || position >= text.size() || !IsOperator(text[position])) return Fail(kLeftError);
  if (!RightOperand(text, position, end, right)) return false;
  if (end <= position || end >= text.size()) return Fail(kRightError);
  std::int32_t result = 0;
  switch (text[position]) {
    case '+': result = Wrap(std::int64_t{left} + right); break;
    case '-': result = Wrap(std::int64_t{left} - right); break;
    case '*': result = Wrap(std::int64_t{left} * right); break;
    default:
      if (right == 0) return Fail(kDivideError);
      result = Wrap(std::int64_t{left} / right);  // the lowest value by -1 wraps to itself
      break;
  }
  // The whole span from the left operand's start to the right operand's end is replaced by the
  // result text.
  if (!ReplaceText(text, start, end - start + 1, ValueText(result))) return false;
  value = result;
  return true;
}

bool CEvalExp::ReplaceText(std::string& text, std::size_t start, std::size_t length, const std::string& replacement) {
  // A span outside the text is reported with the parenthesis message.
  if (start > text.size() || length > text.size() - start) return Fail(kParenError);
  // The length after the replacement, not before it, is checked against kMaxLength.
  if (text.size() - length + replacement.size() > kMaxLength) return Fail(kLengthError);
  text.replace(start, length, replacement);
  return true;
}
