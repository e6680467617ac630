#pragma once

#include <QObject>
#include <QThread>

#include "platform/IMessageDispatcher.h"

// The registered-message dispatcher of the program, on Qt's event loop.
// Construct it on the UI thread. A function sent from another thread runs
// on the UI thread while the sender waits (also inside nested modal loops);
// a posted function is queued.
class QtMessageDispatcher : public IMessageDispatcher {
 public:
  QtMessageDispatcher();
  ~QtMessageDispatcher() override;

  bool IsUiThread() const override;
  void InvokeOnUiThread(const std::function<void()>& fn) override;
  void PostToUiThread(std::function<void()> fn) override;

 private:
  QObject target_;  // lives in the UI thread; queued calls run in its context
};
