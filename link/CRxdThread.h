#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/SerialPort.h"
#include "platform/WorkerThread.h"

// The receive thread: waits for input on the open port (poll, no polling
// sleeps) and hands every byte to one byte callback.
//
// Stop never lets the callback be entered again once it returns, and never
// deadlocks: called on the receive thread, or while the receive thread waits
// for the UI thread to handle one of its messages, it does not wait for the
// thread; otherwise it waits until the byte being delivered is done and the
// thread has ended. A port that disappears (EIO, ENXIO) is no longer polled;
// the thread then idles until it is stopped.
class CRxdThread {
 public:
  using ByteCallback = std::function<void(std::uint8_t)>;

  CRxdThread() = default;
  virtual ~CRxdThread() { Stop(); }

  void Start(ByteCallback callback, SerialPort* handle);
  void Stop();
  bool Running() const { return worker_.Running(); }

 private:
  struct Channel;
  std::shared_ptr<Channel> channel_;
  WorkerThread worker_;
};
