// Commands for scrambled text and referred data files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/CBparamRw.h"
#include "data/CCode.h"
#include "tools/datafile/Commands.h"
#include "tools/datafile/ToolFiles.h"

namespace {

// Used as the deleter so that every early return closes the file; unique_ptr never calls it for a
// null pointer.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// encode <text-file>... <scrambled-file>: one scrambled sequence per text file.
// Every input is read before the output is touched.
int Encode(int argc, char** argv) {
  // Needs at least one input file plus the output file; inputs are argv[1] to argv[argc-2], hence
  // argc-2 texts.
  if (argc < 3) return 2;
  std::vector<std::string> texts(static_cast<std::size_t>(argc - 2));
  for (int i = 1; i < argc - 1; ++i) {
    std::string& text = texts[static_cast<std::size_t>(i - 1)];
    if (!ReadInputFile(argv[i], &text)) return 1;
    // A NUL only triggers a warning and is still encoded, but decoding stops each block's text at
    // its first NUL, so the rest of that block does not come back.
    if (text.find('\0') != std::string::npos) std::fprintf(stderr, "%s: a NUL byte ends its block's text\n", argv[i]);
  }
  const bool written = ReplaceOutputFile(argv[argc - 1], [&texts](std::FILE* out) {
    CCode code;
    for (const std::string& text : texts)
      if (!code.EncodeWrite(out, text.c_str(), static_cast<int>(text.size()))) return false;
    return true;
  });
  return written ? 0 : 1;
}

// Every block's text up to its first NUL, from `in` to `out`.
bool DecodeStream(std::FILE* in, std::FILE* out) {
  std::uint8_t block[CCode::kBlockSize];
  // Reads whole blocks only; trailing bytes short of a block are dropped, and ferror then tells a
  // read error apart from end of file.
  while (std::fread(block, 1, sizeof block, in) == sizeof block) {
    CCode::DecodeBlock(block);
    // strnlen is bounded by the block size, so a block with no NUL is written whole.
    const std::size_t length = strnlen(reinterpret_cast<const char*>(block), sizeof block);
    if (std::fwrite(block, 1, length, out) != length) return false;
  }
  return std::ferror(in) == 0;
}

// decode <scrambled-file> [<text-file>]: every block's text up to its first NUL.
int Decode(int argc, char** argv) {
  if (argc < 2 || argc > 3) return 2;
  if (!CheckInputFile(argv[1])) return 1;
  FilePtr in(std::fopen(argv[1], "rb"));
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  // With an output path the result comes from ReplaceOutputFile; the read-error message below is
  // printed only when writing to standard output.
  if (argc == 3) {
    const bool written =
        ReplaceOutputFile(argv[2], [&in](std::FILE* out) { return DecodeStream(in.get(), out); });
    return written ? 0 : 1;
  }
  if (!DecodeStream(in.get(), stdout)) {
    std::fprintf(stderr, "%s: read error\n", argv[1]);
    return 1;
  }
  // Flushing here reports a failed write to standard output through the exit code.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Why a readable file gives no column for the model.
void TellNotListed(const char* path, const char* model) {
  FilePtr file(std::fopen(path, "rb"));
  std::vector<char> row(CCode::kLineRowSize, '\0');
  bool cut = false;
  // Decodes only the first line into one row; if the file cannot be opened, lines stays 0 and the
  // empty-file message is printed. The cut flag is checked first because an overlong header gives
  // no complete line.
  const int lines = file ? CCode().DecodeReadLines(file.get(), reinterpret_cast<CCode::LineRow*>(row.data()), 1,
                                                   true, &cut)
                         : 0;
  if (cut)
    std::fprintf(stderr, "%s: the header line is longer than %d characters\n", path, CCode::kLineRowSize - 1);
  else if (lines < 1)
    std::fprintf(stderr, "%s: no header line (empty file)\n", path);
  else
    std::fprintf(stderr, "%s: model '%s' is not listed\n", path, model);
}

// column <referred-file> <model>: the model's column, -1 when not listed.
int Column(int argc, char** argv) {
  if (argc != 3) return 2;
  if (!CheckInputFile(argv[1])) return 1;
  const int column = CBparamRw::FindModelColumn(argv[1], argv[2]);
  // -1 is printed too, so scripts always get a number on standard output.
  std::printf("%d\n", column);
  if (column < 0) TellNotListed(argv[1], argv[2]);
  return column >= 0 ? 0 : 1;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Reads the column in `mode`; false (after the message) when the read fails
// or the column gives nothing.
bool ReadColumn(CBparamRw& reader, const char* path, int column, int set, int mode) {
  const int result = reader.ReadFile(path, column, set, mode);
  // Success needs both a positive result and at least one value; an empty error text means the
  // reader gave no reason, so a general one is printed.
  if (result >= 1 && reader.GetLastCount() > 0) return true;
  if (reader.GetLastError().empty())
    std::fprintf(stderr, "%s: no data for the model: the file has no data lines or is cut short\n", path);
  else
    std::fprintf(stderr, "%s: read failed (the reason stands above)\n", path);
  return false;
}

// read <referred-file> <model> [<stroke>] [--values]
// The image is always read first, so both forms fail on the same files.
int Read(int argc, char** argv) {
  if (argc < 3) return 2;
  bool values = false;
  int stroke = 0;
  // Any argument other than --values is taken as the stroke with atoi; the last one wins, and a
  // non-number gives 0.
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--values") == 0)
      values = true;
    else
      stroke = std::atoi(argv[i]);
  }
  if (!CheckInputFile(argv[1])) return 1;
  const int column = CBparamRw::FindModelColumn(argv[1], argv[2]);
  if (column < 0) {
    TellNotListed(argv[1], argv[2]);
    return 1;
  }
  // Files ending in .vms use set 1 and all others set 0; the same set goes to ReadFile and to the
  // getters.
  const int set = EndsWith(argv[1], ".vms") ? 1 : 0;
  auto reader = std::make_unique<CBparamRw>();
  reader->SetModel(argv[2], stroke);
  if (!ReadColumn(*reader, argv[1], column, set, 0)) return 1;
  if (values) {
    // The values come from a second read in mode 1, after the mode 0 read has succeeded.
    if (!ReadColumn(*reader, argv[1], column, set, 1)) return 1;
    for (int i = 0; i < reader->GetLastCount(); ++i) std::printf("%u\n", *reader->GetValues(set, i));
    return 0;
  }
  const int count = reader->GetLastCount();
  for (int i = 0; i < count; ++i) {
    // Prints 16 bytes per line, each line labelled with its first offset. For example, 20 bytes
    // give a 0000 line of 16 and a 0010 line of 4, which ends because i + 1 == count.
    if (i % 16 == 0) std::printf("%04X ", static_cast<unsigned>(i));
    std::printf(" %02X", static_cast<unsigned>(*reader->GetImage(set, i)));
    if (i % 16 == 15 || i + 1 == count) std::printf("\n");
  }
  return 0;
}

constexpr DataFileCommand kCommands[] = {
    {"encode", "<text-file>... <scrambled-file>",
     "scrambles text files into a referred data or backup file, one sequence per text file", Encode},
    {"decode", "<scrambled-file> [<text-file>]", "unscrambles a file back into its text (standard output without <text-file>)",
     Decode},
    {"column", "<referred-file> <model>", "prints the column of a model (without stroke) in a referred data file",
     Column},
    {"read", "<referred-file> <model> [<stroke>] [--values]",
     "prints what the reader makes of a model's column: image bytes in hex, or with --values one value per line",
     Read},
};

}  // namespace

// Returns a view of the static table, so the span stays valid for the whole program.
std::span<const DataFileCommand> ReaderCommands() { return kCommands; }
