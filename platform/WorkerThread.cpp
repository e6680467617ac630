/*
 * Runs the WorkerThread stop protocol. Each started thread shares a Control block with its owner,
 * and a thread_local pointer lets the static calls made on the worker find that block. Under the
 * block's mutex the state moves between Idle, Busy and WaitingOnUi while the body runs, and the
 * thread sets Done when the body returns; every change except Enter's notifies the condition
 * variable. Stop sets the flag, calls wake, then waits for Done or WaitingOnUi, and joins only on
 * Done.
 */
#include "platform/WorkerThread.h"

namespace {
// Null on every thread except a worker, and there only while its body runs.
thread_local WorkerThread::Control* t_control = nullptr;
}

struct UiWaitAccess {
  static bool Begin(WorkerThread::Control& c) {
    std::lock_guard<std::mutex> lock(c.mutex_);
    // The flag check and the state change share one lock. A Stop that set the flag first makes
    // this return false, and one that comes later sees WaitingOnUi and does not wait.
    if (c.stop_) return false;
    c.state_ = WorkerThread::Control::State::WaitingOnUi;
    c.changed_.notify_all();
    return true;
  }
  static void End(WorkerThread::Control& c) {
    std::lock_guard<std::mutex> lock(c.mutex_);
    c.state_ = WorkerThread::Control::State::Busy;
    c.changed_.notify_all();
  }
};

// No notify here: Stop's wait never ends on Busy.
bool WorkerThread::Control::Enter() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stop_) return false;
  state_ = State::Busy;
  return true;
}

void WorkerThread::Control::Leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = State::Idle;
  changed_.notify_all();
}

// Off a worker this returns true, so the UI thread's own calls send as usual.
bool WorkerThread::BeginUiWait() { return t_control ? UiWaitAccess::Begin(*t_control) : true; }

void WorkerThread::EndUiWait() {
  if (t_control) UiWaitAccess::End(*t_control);
}

bool WorkerThread::OnWorker() { return t_control != nullptr; }

bool WorkerThread::Stopping() { return t_control && t_control->StopRequested(); }

WorkerThread::~WorkerThread() {
  Stop([] {});
}

void WorkerThread::Start(Body body) {
  Stop([] {});
  control_ = std::make_shared<Control>();
  // The lambda holds its own shared_ptr, so the Control stays alive after Stop has moved control_
  // away and detached the thread.
  thread_ = std::thread([control = control_, body = std::move(body)] {
    t_control = control.get();
    body(*control);
    t_control = nullptr;
    std::lock_guard<std::mutex> lock(control->mutex_);
    control->state_ = Control::State::Done;
    control->changed_.notify_all();
  });
}

void WorkerThread::Stop(const std::function<void()>& wake, std::chrono::milliseconds maxWait) {
  if (!control_) return;
  // Moving control_ out makes Running() false at once and turns a second Stop into a no-op.
  std::shared_ptr<Control> control = std::move(control_);
  {
    std::lock_guard<std::mutex> lock(control->mutex_);
    control->stop_ = true;
  }
  wake();
  bool done = false;
  // Called from the worker itself, a wait or join would block on its own thread, so it is
  // detached.
  if (thread_.get_id() != std::this_thread::get_id()) {
    std::unique_lock<std::mutex> lock(control->mutex_);
    using S = Control::State;
    // WaitingOnUi ends the wait because the worker is blocked on a message the caller may be
    // handling; after maxWait without Done the thread is detached.
    control->changed_.wait_for(lock, maxWait, [&] {
      return control->state_ == S::Done || control->state_ == S::WaitingOnUi;
    });
    done = control->state_ == S::Done;
  }
  if (done) {
    thread_.join();
  } else {
    thread_.detach();  // it ends by itself; the control block outlives it
  }
}
