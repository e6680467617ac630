#pragma once

#include <cstdint>

// Value types of the backup layout rows.
enum BackupValueType : uint32_t {
  kBackupNumber = 0,        // a number, written as a signed 32-bit integer
  kBackupSignedByte = 1,    // a signed byte (its low 8 bits)
  kBackupUnitNamePart = 2,  // one 4-byte piece of the unit name
  kBackupUnitNameEnd = 3,   // the unit name's last 4-byte piece
};

// One item of the parameter area (or one step column) as a backup file sees it.
// An all-zero row is unused and matches nothing.
struct BackupLayoutRow {
  int32_t reg = 0;      // register number
  uint32_t byte = 0;    // 0 first item of the register, 1 its second 1-byte item
  uint32_t type = 0;    // BackupValueType
  uint32_t size = 0;    // 1, 2 or 4 bytes; 0 for an unused row
};
