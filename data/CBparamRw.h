#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Reader of one model's column of a referred data file (".vmp" parameters,
// ".vms" step data). The header line lists the models after the tag
// "[型式]" (CP932); each data line [T]name:size=f0,f1,... gives one field per
// model. Mode 0 turns the column into image bytes, any other mode into one
// unsigned 32-bit value per item. Set 0 is the parameter side, any other set
// the step side.
class CBparamRw {
public:
  static constexpr int kParamImageSize = 1057;  // a ParamImage takes the first 768
  static constexpr int kStepImageSize = 7691;   // a StepImage takes the first 2,048
  static constexpr int kParamValueCount = 500;
  static constexpr int kStepValueCount = 800;
  static constexpr int kMaxLines = 800;         // line 0 and up to 799 data lines
  static constexpr int kScratchSize = 52;       // mode 1 conversion buffer

  enum LineType { kTypeN = 0, kTypeA = 1, kTypeC = 2 };

  CBparamRw() = default;
  virtual ~CBparamRw() = default;

  // model: the model text without stroke (null is taken as empty).
  void SetModel(const char* model, std::int32_t stroke);
  const std::string& GetModel() const { return m_model; }
  std::int32_t GetStroke() const { return m_stroke; }

  // 0-based column of model in the header of the file at path; -1 when the
  // header does not list it, is longer than 32,766 characters, or the file
  // cannot be read.
  static int FindModelColumn(const std::string& path, const std::string& model);

  // Every read first zeroes its destination (the set's image in mode 0, its
  // values otherwise), also when it then fails: nothing of an earlier file
  // stays behind the lines of this one.
  // Mode 0: image bytes written (the sum of the line sizes); -1 for a negative
  // column, a file that cannot be opened, a line over 32,766 characters or a
  // field that cannot be computed.
  // Mode 1: 1 when line 0 is empty, n + 2 for n data lines (800 at most);
  // 0 for the same failures.
  int ReadFile(const std::string& path, int column, int set, int mode);
  int Read(std::FILE* file, int column, int set, int mode);

  // Byte offset of the parameter image (set 0) or the step image; null
  // outside the image.
  std::uint8_t* GetImage(int set, int offset);
  // Entry index of the parameter values (set 0) or the step values; null
  // outside the table.
  std::uint32_t* GetValues(int set, int index);

  // What the last read produced: the image bytes (mode 0) or values (mode 1)
  // it wrote, and why it failed (empty after a read that did not fail).
  int GetLastCount() const { return m_lastCount; }
  const std::string& GetLastError() const { return m_lastError; }

  // Parts of one data line.
  static int GetLineType(const char* line);
  static int GetLineSize(const char* line);
  // The field of column in line; the text lives until the next call.
  const char* GetColumnField(int column, const char* line);
  // text with "[STROKE]" replaced by the stroke; for type A with stroke 0
  // "-[STROKE]" is removed first. The text lives until the next call.
  const char* ExpandStroke(int type, const char* text);

  // Converts the field of column into destination, writing at most room
  // bytes. Returns the line's size (a negative size counts 0), or -1 when the
  // field's expression cannot be computed (GetLastError gives the reason).
  int ParseLineToImage(int column, const char* line, std::uint8_t* destination, std::size_t room);
  // Converts the field into values (4 for type A, else 1), writing at most
  // room entries. Returns the number of values (1 or 4), or -1 as above.
  int ParseLineToValues(int column, const char* line, std::uint32_t* values, std::size_t room);

  // count bytes, most significant first, as one unsigned number.
  static std::uint32_t BytesToValue(const std::uint8_t* bytes, int count);

  // Runs a branch expression; the chosen text lives until the next call.
  // Null when the chosen value is longer than a branch holds (51 characters).
  static const char* EvalBranch(const char* text);

private:
  int ConvertField(int column, const char* line, std::uint8_t* destination, std::size_t room, int& size);
  int ReadLines(int column, int set, int mode);
  void ClearDestination(int set, int mode);

  std::string m_model;
  std::int32_t m_stroke = 0;
  std::array<std::uint8_t, kParamImageSize> m_paramImage{};
  std::array<std::uint8_t, kStepImageSize> m_stepImage{};
  std::array<std::uint32_t, kParamValueCount> m_paramValues{};
  std::array<std::uint32_t, kStepValueCount> m_stepValues{};
  std::string m_field;
  std::string m_expanded;
  std::string m_lastError;
  int m_lastCount = 0;
};
