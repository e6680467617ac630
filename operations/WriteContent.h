#pragma once

// What a write puts into the controller: the parameter area, the step data
// or both. The row number is also the position of the row's text in every
// write-content combo box.
struct WriteContent {
  int index;        // equal to the row number
  int writeParams;  // 0 or 1
  int writeSteps;   // 0 or 1
  int stringId;     // the row's text in the string table
};

inline constexpr WriteContent kWriteContents[] = {
    {0, 1, 1, 801},  // Parameter & Step data
    {1, 1, 0, 802},  // Parameter only
    {2, 0, 1, 803},  // Step data only
};
inline constexpr int kWriteContentCount = 3;
