#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Replaces a file as a whole. The new content goes to a temporary file in the
// target's folder, is flushed to the disk and renamed over the target, so the
// target holds either its earlier content or the complete new one, never a
// part. A symbolic link is followed: the file it leads to is replaced and the
// link stays. A target that is not a regular file, or that may not be written
// (its owner's write bit is clear, or this user has no write access), is left
// as it is. The replacement keeps the earlier file's permission bits.
class FileReplacer {
 public:
  enum class Status {
    kDone,      // the target holds the new content
    kReadOnly,  // the target may not be written; it is unchanged
    kNotAFile,  // the target is a folder or another non-regular file
    kFailed,    // the temporary file could not be made, written or renamed
  };

  struct Outcome {
    Status status = Status::kFailed;
    int error = 0;          // errno of the failure, 0 when none
    bool existed = false;   // a regular file stood at the target before
    explicit operator bool() const { return status == Status::kDone; }
  };

  // Writes the content through `fill`, which returns false when it could not
  // write everything.
  using Filler = std::function<bool(std::FILE*)>;
  static Outcome Replace(const std::string& path, const Filler& fill);

  // The file a path leads to: symbolic links of the last component followed
  // (relative links from the link's folder). Empty on a loop of links.
  static std::string ResolveLinks(const std::string& path);

  // A short English reason for a failed outcome ("read-only", "is a folder",
  // or the system's text of the error).
  static std::string Describe(const Outcome& outcome);
};
