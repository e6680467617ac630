/*
 * Takes the single-instance lock by binding a Unix stream socket in the abstract namespace, under
 * a key made of user id, program name and session. The bound socket itself is the lock, and
 * closing it in the destructor frees the name.
 */
#include "platform/SingleInstanceLock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/LoginSession.h"

namespace {
// sun_path loses one byte to the leading zero that marks the abstract namespace.
constexpr size_t kMaxKey = sizeof(sockaddr_un::sun_path) - 1;  // after the leading zero byte
}  // namespace

std::string SingleInstanceLock::KeyFor(const std::string& name, const std::string& session) {
  std::string key = "vmq-single-instance/" + std::to_string(getuid()) + "/" + name + "/" + session;
  // Long keys are cut, so two names that differ only past the limit share one lock.
  key.resize(std::min(key.size(), kMaxKey));  // cut to fit
  return key;
}

SingleInstanceLock::SingleInstanceLock(const std::string& name) : SingleInstanceLock(name, LoginSession()) {}

SingleInstanceLock::SingleInstanceLock(const std::string& name, const std::string& session)
    : key_(KeyFor(name, session)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The abstract namespace: a zero byte, then the name.
  std::memcpy(address.sun_path + 1, key_.data(), key_.size());
  // The length counts only the zero byte and the key, because abstract names are not
  // null-terminated and any extra bytes would become part of the name.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + key_.size());

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    // Only EADDRINUSE means another holder; any other failure leaves both Acquired and
    // HeldElsewhere false.
    heldElsewhere_ = errno == EADDRINUSE;
    ::close(fd);
    return;
  }
  fd_ = fd;
}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}
