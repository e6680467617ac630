#pragma once

#include "data/BackupLayoutRow.h"

// The fixed row tables of a backup file's text.
//   table 1: the three header rows
//   table 2: sixteen section titles (kept with the tables; no file contains them)
//   table 3: the 458 parameter rows "<register field>,<label>,<value format>"
//   table 4: the step-section rows (CR LF, "StepData")
//   table 5: the value format of each of the twelve step columns
// Besides the text rows it holds the parameter layout (512 rows, 461 in use,
// in the register order of the parameter area) and the step layout (12 rows).
class CBackupFile {
 public:
  static constexpr int kTableCount = 5;
  static constexpr int kParamRowCount = 458;     // rows of table 3
  static constexpr int kLayoutRows = 512;        // room of the parameter layout
  static constexpr int kLayoutRowsInUse = 461;
  static constexpr int kStepColumns = 12;

  virtual ~CBackupFile() = default;

  // Number of rows of table 1 to 5; 0 for any other table.
  int GetRowCount(int table) const;
  // Text of a row; an empty text for a table or row outside the tables.
  const char* GetRow(int table, int row) const;

  // Parameter layout row 0 to 511 (rows 461 and beyond are unused, all zero).
  static const BackupLayoutRow& GetLayoutRow(int row);
  // Step layout row of column 0 to 11.
  static const BackupLayoutRow& GetStepLayoutRow(int column);
  // Register offset of a step column within its 16-register record.
  static int GetStepColumnOffset(int column);
};
