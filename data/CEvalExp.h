#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Integer expressions such as (2*50+10), evaluated by rewriting the text in
// place. Operators have no precedence and group from the right; inner
// parentheses go first. A negative intermediate value is written "(-5)".
class CEvalExp {
public:
  static constexpr std::size_t kMaxLength = 255;  // the text never reaches 256 characters

  virtual ~CEvalExp() = default;

  // Evaluates the group that opens text (its first character is "(") and
  // replaces it by its value text; the rest of the text is left alone. A text
  // longer than 255 characters is cut there first. False on a malformed
  // expression; GetError() then gives the reason.
  bool EvalParen(std::string& text, std::int32_t& value);

  // Position of the last "+", "-", "*" or "/" at depth 0 from `from` up to
  // the first ")" at depth 0; npos when there is none.
  static std::size_t FindLastOperator(const std::string& text, std::size_t from);
  // Evaluates the operation of the operator at position and writes its value
  // text in place of the operands and the operator.
  bool EvalOperator(std::string& text, std::size_t position, std::int32_t& value);
  // Replaces length characters at start; refused when the text would reach
  // 256 characters.
  bool ReplaceText(std::string& text, std::size_t start, std::size_t length, const std::string& replacement);

  // The evaluator's message for the last failure, each line ended by "\n".
  const std::string& GetError() const { return m_error; }

  // "%d" of a value of 0 or more, "(%d)" of a negative one.
  static std::string ValueText(std::int32_t value);

private:
  bool EvalGroup(std::string& text, std::size_t pos, std::int32_t& value);
  bool LeftOperand(std::string& text, std::size_t& position, std::size_t& start, std::int32_t& value);
  bool RightOperand(std::string& text, std::size_t position, std::size_t& end, std::int32_t& value);
  bool Fail(const char* message);

  std::string m_error;
};
