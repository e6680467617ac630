// Commands for scrambled text and referred data files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "data/CBparamRw.h"
#include "data/CCode.h"
#include "tools/datafile/Commands.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool ReadWhole(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// encode <text-file>... <scrambled-file>: one scrambled sequence per text file.
int Encode(int argc, char** argv) {
  if (argc < 3) return 2;
  FilePtr out(std::fopen(argv[argc - 1], "wb"));
  if (!out) {
    std::perror(argv[argc - 1]);
    return 1;
  }
  CCode code;
  for (int i = 1; i < argc - 1; ++i) {
    std::string text;
    if (!ReadWhole(argv[i], text)) {
      std::perror(argv[i]);
      return 1;
    }
    if (text.find('\0') != std::string::npos) std::fprintf(stderr, "%s: a NUL byte ends its block's text\n", argv[i]);
    if (!code.EncodeWrite(out.get(), text.c_str(), static_cast<int>(text.size()))) {
      std::fprintf(stderr, "%s: write failed\n", argv[argc - 1]);
      return 1;
    }
  }
  return std::fclose(out.release()) == 0 ? 0 : 1;
}

// decode <scrambled-file> [<text-file>]: every block's text up to its first NUL.
int Decode(int argc, char** argv) {
  if (argc < 2 || argc > 3) return 2;
  FilePtr in(std::fopen(argv[1], "rb"));
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  FilePtr out(argc == 3 ? std::fopen(argv[2], "wb") : nullptr);
  if (argc == 3 && !out) {
    std::perror(argv[2]);
    return 1;
  }
  std::FILE* sink = out ? out.get() : stdout;
  std::uint8_t block[CCode::kBlockSize];
  while (std::fread(block, 1, sizeof block, in.get()) == sizeof block) {
    CCode::DecodeBlock(block);
    std::fwrite(block, 1, strnlen(reinterpret_cast<const char*>(block), sizeof block), sink);
  }
  if (std::ferror(in.get())) {
    std::perror(argv[1]);
    return 1;
  }
  return std::fflush(sink) == 0 ? 0 : 1;
}

// column <referred-file> <model>: the model's column, -1 when not listed.
int Column(int argc, char** argv) {
  if (argc != 3) return 2;
  const int column = CBparamRw::FindModelColumn(argv[1], argv[2]);
  std::printf("%d\n", column);
  return column >= 0 ? 0 : 1;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// read <referred-file> <model> [<stroke>] [--values]
int Read(int argc, char** argv) {
  if (argc < 3) return 2;
  bool values = false;
  int stroke = 0;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--values") == 0)
      values = true;
    else
      stroke = std::atoi(argv[i]);
  }
  const int column = CBparamRw::FindModelColumn(argv[1], argv[2]);
  if (column < 0) {
    std::fprintf(stderr, "%s: model '%s' is not listed\n", argv[1], argv[2]);
    return 1;
  }
  const int set = EndsWith(argv[1], ".vms") ? 1 : 0;
  auto reader = std::make_unique<CBparamRw>();
  reader->SetModel(argv[2], stroke);
  const int result = reader->ReadFile(argv[1], column, set, values ? 1 : 0);
  if (result < 1) {
    std::fprintf(stderr, "%s: read failed (result %d)\n", argv[1], result);
    return 1;
  }
  const int count = reader->GetLastCount();
  if (values) {
    for (int i = 0; i < count; ++i) std::printf("%u\n", *reader->GetValues(set, i));
    return 0;
  }
  for (int i = 0; i < count; ++i) {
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

std::span<const DataFileCommand> ReaderCommands() { return kCommands; }
