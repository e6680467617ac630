#pragma once

// The request groups by number, as the dialogs start them.
namespace RequestGroupIds {
inline constexpr int kGroupEcho = 1;        // echo test
inline constexpr int kGroupMark = 2;        // register 0x000C read, then written with low byte 200
inline constexpr int kGroupFinalMark = 3;   // register 0x000C read, then written with the final low byte
inline constexpr int kGroupReadSv = 4;      // the SV number alone
inline constexpr int kGroupEncClr = 5;      // the encoder-clear registers
inline constexpr int kGroupParamRead = 6;   // the parameter area in 25 blocks
inline constexpr int kGroupParamWrite = 7;  // the parameter area in 25 blocks
inline constexpr int kGroupStepRead = 8;    // one step record, at an offset
inline constexpr int kGroupStepWrite = 9;   // one step record, at an offset
inline constexpr int kGroupDateCode = 10;   // register 0x00EF
inline constexpr int kGroupCheck = 11;      // SV number (0x900C) and APL number (0x00EE)
}  // namespace RequestGroupIds
