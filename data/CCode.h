#pragma once

#include <cstdint>
#include <cstdio>

// The block scrambler of the data files. Every referred data file and every
// backup file is a sequence (or two) of 16-byte blocks, each scrambled by the
// same transform. CCode keeps no state; callers open and close the files.
class CCode {
public:
  static constexpr int kBlockSize = 16;
  static constexpr int kBkpRowSize = 50;      // backup line: 49 characters + NUL
  static constexpr int kLineRowSize = 32767;  // referred data line: 32,766 characters + NUL

  using BkpRow = char[kBkpRowSize];
  using LineRow = char[kLineRowSize];

  virtual ~CCode() = default;

  // Writes text[0..length) scrambled, in ceil(length / 16) blocks; a block's
  // data ends at its first NUL and the rest of it is filled with NUL bytes.
  // Writes nothing for a length of 0 or less. False when a block could not
  // be written completely.
  bool EncodeWrite(std::FILE* file, const char* text, int length);

  // Decodes the whole file and cuts it into lines at CR LF, line k into
  // rows[k]. A line longer than 49 characters keeps its first 49; lines
  // beyond rowCount are dropped. The row after the last line is cleared when
  // the table has one. Returns the number of rows filled.
  int DecodeReadBkpLines(std::FILE* file, BkpRow* rows, int rowCount);

  // As above for referred data files, rows of 32,767 bytes. Reading stops at
  // a line longer than 32,766 characters (its first 32,766 stay) or when the
  // table is full. With headerOnly, only rows[0] is filled, with the first line.
  // *cut (when given) tells whether reading stopped at an over-long line.
  int DecodeReadLines(std::FILE* file, LineRow* rows, int rowCount, bool headerOnly, bool* cut = nullptr);

  // The steps of the transform.
  static void SwapNibbles(std::uint8_t* block);
  static void RotateWords(std::uint8_t* block, bool encode);
  static void XorKey(std::uint8_t* block);

  static void EncodeBlock(std::uint8_t* block);
  static void DecodeBlock(std::uint8_t* block);
};
