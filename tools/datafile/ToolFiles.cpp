/*
 * Checks and reads the tools' input files and replaces their output files, and sends each failure
 * to standard error through Complain as "path: reason". ReadInputFile runs CheckInputFile first
 * and then opens the file a second time to read it. FilePtr closes a stream when it leaves scope,
 * early returns included.
 */
#include "tools/datafile/ToolFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

void Complain(const char* path, const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n", path, reason.c_str());
}

}  // namespace

bool CheckInputFile(const char* path) {
  struct stat info {};
  if (::stat(path, &info) != 0) {
    Complain(path, std::strerror(errno));
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    Complain(path, "is a folder, not a file");
    return false;
  }
  // A temporary stream, closed at once: it only proves that the file opens for reading.
  if (!FilePtr(std::fopen(path, "rb"))) {
    Complain(path, std::strerror(errno));
    return false;
  }
  return true;
}

bool ReadInputFile(const char* path, std::string* content) {
  if (!CheckInputFile(path)) return false;
  const FilePtr file(std::fopen(path, "rb"));
  if (!file) {
    Complain(path, std::strerror(errno));
    return false;
  }
  // Cleared only once the file is open; after a read error it holds the bytes read up to that
  // point.
  content->clear();
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) content->append(buffer, got);
  const bool failed = std::ferror(file.get()) != 0;
  if (failed) Complain(path, "read error");
  return !failed;
}

bool ReplaceOutputFile(const char* path, const FileReplacer::Filler& fill) {
  const FileReplacer::Outcome outcome = FileReplacer::Replace(path, fill);
  if (outcome) return true;
  Complain(path, "not written (" + FileReplacer::Describe(outcome) + ")" +
                     (outcome.existed ? "; the earlier file is unchanged" : ""));
  return false;
}
