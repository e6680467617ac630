#include "link/CRxdThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

// The thread's wake-up event; it lives as long as the thread, even when Stop
// did not wait for it. The thread uses the port's own descriptor, not a copy,
// so that closing the port lets go of the device at once; it reads the port
// only inside a piece of work, and none is entered once a stop was requested,
// so a thread that Stop did not wait for never touches the port again.
struct CRxdThread::Channel {
  int port = -1;
  int wake = -1;
  explicit Channel(int fd) : port(fd), wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Channel() {
    if (wake >= 0) ::close(wake);
  }
  void Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof one);
  }
};

namespace {

// Waits for input or the wake-up; false when the thread is to end. hangUp
// tells whether the port reported a hang-up or an error.
bool WaitForInput(int port, int wake, bool portGone, bool& hangUp) {
  pollfd fds[2] = {{wake, POLLIN, 0}, {port, POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, portGone ? 1 : 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[0].revents) return false;
    hangUp = (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    return true;
  }
}

void ReceiveLoop(WorkerThread::Control& control, int port, int wake,
                 const CRxdThread::ByteCallback& callback) {
  std::uint8_t buffer[256];
  bool portGone = false;
  while (!control.StopRequested()) {
    bool hangUp = false;
    if (!WaitForInput(port, wake, portGone, hangUp)) return;
    if (portGone) continue;
    // One piece of work: the read and the delivery of its bytes; a stop ends
    // it between bytes.
    if (!control.Enter()) return;
    const ssize_t n = ::read(port, buffer, sizeof buffer);
    const int error = errno;
    for (ssize_t i = 0; i < n; ++i) {
      if (control.StopRequested()) return;
      callback(buffer[i]);
    }
    control.Leave();
    if (n > 0 || (n < 0 && (error == EAGAIN || error == EINTR))) continue;
    // Nothing read: after a hang-up or an error (EIO/ENXIO after an unplug)
    // the port is no longer polled; otherwise the input was discarded after
    // the wake-up.
    if (n < 0 || hangUp) portGone = true;
  }
}

}  // namespace

void CRxdThread::Start(ByteCallback callback, SerialPort* handle) {
  Stop();
  if (!handle) return;
  channel_ = std::make_shared<Channel>(handle->Fd());
  worker_.Start([channel = channel_, callback = std::move(callback)](WorkerThread::Control& control) {
    ReceiveLoop(control, channel->port, channel->wake, callback);
  });
}

void CRxdThread::Stop() {
  if (!channel_) return;
  std::shared_ptr<Channel> channel = std::move(channel_);
  worker_.Stop([&channel] { channel->Wake(); });
}
