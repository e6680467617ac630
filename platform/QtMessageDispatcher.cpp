/*
 * Runs functions on the thread the dispatcher was built on, through queued calls made in target_'s
 * context.
 */
#include "platform/QtMessageDispatcher.h"

QtMessageDispatcher::QtMessageDispatcher() = default;

QtMessageDispatcher::~QtMessageDispatcher() = default;

bool QtMessageDispatcher::IsUiThread() const { return QThread::currentThread() == target_.thread(); }

void QtMessageDispatcher::InvokeOnUiThread(const std::function<void()>& fn) {
  if (IsUiThread()) {
    fn();
    return;
  }
  // A blocking queued call from the UI thread to itself would deadlock, hence the direct call
  // above; fn is captured by reference because the caller waits until it has run.
  QMetaObject::invokeMethod(&target_, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void QtMessageDispatcher::PostToUiThread(std::function<void()> fn) {
  QMetaObject::invokeMethod(&target_, std::move(fn), Qt::QueuedConnection);
}
