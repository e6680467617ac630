#pragma once

#include <cstdio>
#include <string>

#include "data/CCode.h"

class CFileBind;

// The backup file (".bkp") around the text of a backup data set: the file
// choices, the two scrambled parts, reading a file back and the check that a
// file suits the connected controller. No state; make one where needed.
class CBackupFileRw {
 public:
  static constexpr int kReadRows = 1530;       // lines of a backup file
  static constexpr int kPartTextSize = 52500;  // bytes of one part's text
  static constexpr int kStepLinesRead = 1025;
  static constexpr int kNoSvCode = 0xFFFF;     // no SV number read from the controller

  virtual ~CBackupFileRw() = default;

  // Both file dialogs start in the folder of the last backup file chosen in
  // either of them during this run (at first, the working folder).
  // The open dialog: the chosen file's full path; empty on Cancel or when no
  // file exists at the chosen path.
  std::string SelectOpenFile();
  // The save dialog, starting with `defaultName`: the path to write; empty on
  // Cancel or when the operator does not want an existing file replaced.
  std::string SelectSaveFile(const std::string& defaultName);

  // Writes the data set's two parts to `path` through a temporary file in the
  // same folder that then replaces the target, so the target is either the
  // earlier file or the complete new one. A symbolic link is followed and the
  // file it leads to replaced. A read-only file is not replaced. On failure
  // shows message 1790 (an earlier file stays as it was) or 1792 (no file
  // stood there) and returns false.
  bool SaveFile(const std::string& path, const CFileBind& data);
  // Writes part 0 and part 1 to an open file. False on a write error.
  bool WriteFile(std::FILE* file, const CFileBind& data);
  bool WritePart(std::FILE* file, const CFileBind& data, int part);
  // The text of a part: its lines up to the first empty one, each followed by
  // CR LF; whole lines only, at most 52,500 bytes.
  static std::string PartText(const CFileBind& data, int part);

  // Reads the file at `path` into the data set. 1 when read; 0 when it could
  // not be opened (message 1791), when it is not a whole backup file as the
  // writer makes it (message 1793; nothing is read into the data set), or
  // when its SV number does not suit the controller's and force is 0
  // (message 1712).
  int ReadFile(const std::string& path, CFileBind* data, int controllerSvCode, int force);
  // The same for an open file, named `path` in the messages; the caller closes it.
  int ReadStream(std::FILE* file, CFileBind* data, int controllerSvCode, int force,
                 const std::string& path = {});
  // 1 when a file of the data set's SV number does not suit a controller of
  // `controllerSvCode`, 0 when it does.
  int IsIncompatible(const CFileBind& data, int controllerSvCode) const;

  // Hand the rows of a read file to the parsers; see the .cpp.
  int ReadParamSection(CFileBind* data, const CCode::BkpRow* rows, int firstRow);
  int ReadStepSection(CFileBind* data, const CCode::BkpRow* rows, int firstRow);
};
