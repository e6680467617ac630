#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "data/ParamValues.h"
#include "data/StepValues.h"

// The backup data set: the values read from a controller (or taken from the
// referred data) rendered into the lines of a backup file, and the lines of a
// backup file parsed back into the parameter image and the step image.
// Lines hold at most 49 characters. It does no input or output itself.
class CFileBind {
 public:
  static constexpr int kLineSize = 50;            // a line and its terminating NUL
  static constexpr int kParamLines = 512;
  static constexpr int kStepLines = 1050;
  static constexpr int kParamImageSize = 1057;    // the first 768 bytes hold the image
  static constexpr int kStepImageSize = 4100;     // 1,025 step lines of at most 4 bytes
  static constexpr int kUnitNameBytes = 16;
  static constexpr int kHeaderLines = 2;

  using Line = char[kLineSize];

  CFileBind();
  virtual ~CFileBind() = default;

  // Counters, fill counts, unit-name texts and the lines back to their start.
  // Values, images, parsed texts and the SV number stay.
  void Clear();
  // Appends `count` values to StepValues (isStep != 0) or ParamValues.
  void AppendValues(int isStep, const uint32_t* values, int count);
  // Takes the values 0 to n (both included) of a referred data file's value
  // table, which holds valueCount values: none beyond it is read.
  void SetValues(const uint32_t* values, int n, int isStep, int valueCount);

  // Renders the parameter section (svNumber in hundredths: 100 is 1.00).
  void BuildParameterSection(int svNumber);
  // Renders the step section.
  void BuildStepSection();
  // Line `index` of the parameter section (part 0) or the step section (any
  // other part); an empty text for an index outside the section.
  const char* GetLine(int part, int index) const;

  // Reading a file back, line after line.
  int ParseHeaderLine(const char* line);
  int ParseParameterLine(const char* line, int runningBytes);
  void GatherParamBytes(int rowCount);
  int ParseStepLine(const char* line, int offset);

  // True when the `count` rows of a decoded file hold a whole backup file
  // exactly as the writer lays it out: the header, every parameter line and
  // filler line in layout order, the step section's 64 records and nothing
  // after them, each value a number the writer gives for its item.
  static bool IsWholeFile(const Line* rows, int count);

  // Field k of a comma-separated line (see the .cpp for the rules).
  static std::string GetCsvField(const char* line, int k);
  // First parameter layout row of (register, byte != 0); -1 when none.
  static int FindParamRow(int reg, int byte);

  // Images read from a file; null for an offset outside the buffer.
  const uint8_t* GetParamBytes(int offset) const;
  const uint8_t* GetStepBytes(int offset) const;
  // The same, writable: a write hands the images on and marks bytes in them.
  uint8_t* GetParamBytes(int offset) { return const_cast<uint8_t*>(std::as_const(*this).GetParamBytes(offset)); }
  uint8_t* GetStepBytes(int offset) { return const_cast<uint8_t*>(std::as_const(*this).GetStepBytes(offset)); }
  const std::string& GetSvText() const { return m_svText; }
  int GetSvCode() const { return m_svNumber; }
  const std::string& GetParsedUnitName() const { return m_parsedUnitName; }
  const std::string& GetPackedText() const { return m_packedText; }
  // The unit name rendered by the last parameter build.
  const std::string& GetUnitName() const { return m_unitName; }

  const ParamValues& GetParamValues() const { return m_paramValues; }
  const StepValues& GetStepValues() const { return m_stepValues; }

 private:
  void PutLine(Line* lines, int maxLines, const std::string& text);
  void RenderLayoutRow(int row, uint32_t value);
  void FillHeader(int svNumber);
  void StoreNumber(int row, const char* line);
  void StoreUnitName(int row, const char* line);

  Line m_paramLines[kParamLines];
  Line m_stepLines[kStepLines];
  int m_line = 0;
  int m_templateRow = 0;
  int m_layoutRow = 0;
  int m_stepNumber = 0;
  int m_stepValuePos = 0;
  std::string m_unitNameCollect;
  std::string m_unitName;
  uint8_t m_slots[kParamLines][kUnitNameBytes];   // bytes parsed for each layout row
  uint8_t m_paramImage[kParamImageSize];
  uint8_t m_stepImage[kStepImageSize];
  std::string m_parsedUnitName;
  std::string m_packedText;
  std::string m_svText;
  int m_svNumber = 0;
  ParamValues m_paramValues{};
  StepValues m_stepValues{};
  int m_paramFill = 0;
  int m_stepFill = 0;
  int m_lastRegister = -1;
  int m_stepColumn = 0;
};
