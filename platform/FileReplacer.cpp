#include "platform/FileReplacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// A new, empty file beside `target` (same folder, so that it can be renamed
// over it), made with `mode` (less the umask). The destructor removes it
// unless it was committed.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& target, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = "." + path.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                               std::to_string(counter++);
      path_ = (std::filesystem::path(FolderOf(target)) / name).string();
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
    created_ = fd_ >= 0;
    if (!created_) error_ = errno;
  }
  ~TemporaryFile() {
    if (file_) std::fclose(file_);       // closes fd_ too
    else if (fd_ >= 0) ::close(fd_);
    if (created_ && !committed_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Error() const { return error_; }

  // Takes the earlier file's permission bits and, where allowed, its owner.
  void CopyModeOf(const struct stat& earlier) {
    if (fd_ < 0) return;
    if (::fchown(fd_, earlier.st_uid, earlier.st_gid) != 0) {
      // Only root may give a file away: the new file is then this user's.
    }
    ::fchmod(fd_, earlier.st_mode & 07777);
  }

  // Writes the content and brings it to the disk.
  bool Write(const FileReplacer::Filler& fill) {
    if (fd_ < 0) return false;
    file_ = ::fdopen(fd_, "wb");
    if (!file_) return Fail();
    errno = 0;
    const bool written = fill(file_) && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    if (!written) return Fail(EIO);
    const int closed = std::fclose(file_);
    file_ = nullptr;
    fd_ = -1;
    return closed == 0 || Fail();
  }

  bool RenameOver(const std::string& target) {
    if (std::rename(path_.c_str(), target.c_str()) != 0) return Fail();
    committed_ = true;
    return true;
  }

 private:
  bool Fail(int fallback = 0) {
    error_ = errno != 0 ? errno : fallback;
    return false;
  }

  std::string path_;
  int fd_ = -1;
  std::FILE* file_ = nullptr;
  int error_ = 0;
  bool created_ = false;
  bool committed_ = false;
};

// Flushes the folder's entry of a renamed file; a failure loses nothing that
// the rename had not already made visible.
void SyncFolder(const std::string& target) {
  const int fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string FileReplacer::ResolveLinks(const std::string& path) {
  std::string target = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(target, error)) return target;
    const std::filesystem::path link = std::filesystem::read_symlink(target, error);
    if (error) return target;
    target = link.is_absolute() ? link.string() : (std::filesystem::path(FolderOf(target)) / link).string();
  }
  return {};
}

FileReplacer::Outcome FileReplacer::Replace(const std::string& path, const Filler& fill) {
  Outcome outcome;
  const std::string target = ResolveLinks(path);
  if (target.empty()) {
    outcome.error = ELOOP;
    return outcome;
  }
  struct stat earlier {};
  if (::stat(target.c_str(), &earlier) == 0) {
    if (!S_ISREG(earlier.st_mode)) {
      outcome.status = Status::kNotAFile;
      outcome.error = S_ISDIR(earlier.st_mode) ? EISDIR : EINVAL;
      return outcome;
    }
    outcome.existed = true;
    // The owner's write bit counts also for root, who may write anything.
    if ((earlier.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0) {
      outcome.status = Status::kReadOnly;
      outcome.error = EACCES;
      return outcome;
    }
  }
  errno = 0;
  // Private while it is written when it replaces a file whose mode it then takes.
  TemporaryFile temporary(target, outcome.existed ? 0600 : 0666);
  if (outcome.existed) temporary.CopyModeOf(earlier);
  if (temporary.Write(fill) && temporary.RenameOver(target)) {
    SyncFolder(target);
    outcome.status = Status::kDone;
    return outcome;
  }
  outcome.error = temporary.Error();
  return outcome;
}

std::string FileReplacer::Describe(const Outcome& outcome) {
  switch (outcome.status) {
    case Status::kDone:
      return "done";
    case Status::kReadOnly:
      return "the file is read-only";
    case Status::kNotAFile:
      return outcome.error == EISDIR ? "is a folder" : "is not a regular file";
    case Status::kFailed:
      break;
  }
  return outcome.error != 0 ? std::strerror(outcome.error) : "write failed";
}
