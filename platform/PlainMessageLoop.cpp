#include "platform/PlainMessageLoop.h"

namespace {
// Waits are capped at this interval so that RunUntil rechecks a condition that changes without any
// work being queued.
constexpr std::chrono::milliseconds kCheckInterval{2};
}

PlainMessageLoop::PlainMessageLoop()
    : uiThread_(std::this_thread::get_id()), state_(std::make_shared<State>()) {}

PlainMessageLoop::~PlainMessageLoop() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->closed = true;
  for (Work& work : state_->queue) {
    // A waiter whose work will now never run is marked done and woken below, so InvokeOnUiThread
    // returns without running fn.
    if (work.done) *work.done = true;
  }
  state_->queue.clear();
  state_->workDone.notify_all();
}

bool PlainMessageLoop::IsUiThread() const { return std::this_thread::get_id() == uiThread_; }

void PlainMessageLoop::InvokeOnUiThread(const std::function<void()>& fn) {
  if (IsUiThread()) {
    fn();
    return;
  }
  // The local copy keeps the mutex and condition variables alive while this thread waits, even if
  // the loop is destroyed meanwhile.
  std::shared_ptr<State> state = state_;
  bool done = false;
  std::unique_lock<std::mutex> lock(state->mutex);
  // Once closed, an invoke returns at once and fn is not run.
  if (state->closed) return;
  state->queue.push_back({fn, &done});
  // Woken outside the lock, the UI thread does not block at once on the
  // mutex that this thread still holds.
  lock.unlock();
  state->workReady.notify_one();
  lock.lock();
  // done lives on this stack and is set only under the mutex, either by ServeOne or by the
  // destructor.
  state->workDone.wait(lock, [&] { return done; });
}

void PlainMessageLoop::PostToUiThread(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->closed) return;
    state_->queue.push_back({std::move(fn), nullptr});
  }
  state_->workReady.notify_one();
}

bool PlainMessageLoop::ServeOne(std::unique_lock<std::mutex>& lock) {
  if (state_->queue.empty()) return false;
  // The work is taken out first and run without the lock, so fn may itself post or invoke without
  // deadlocking.
  Work work = std::move(state_->queue.front());
  state_->queue.pop_front();
  lock.unlock();
  work.fn();
  lock.lock();
  if (work.done) {
    *work.done = true;
    lock.unlock();  // the waiting caller wakes to a free mutex
    state_->workDone.notify_all();
    lock.lock();
  }
  return true;
}

bool PlainMessageLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds maxTime) {
  const auto deadline = std::chrono::steady_clock::now() + maxTime;
  std::unique_lock<std::mutex> lock(state_->mutex);
  for (;;) {
    // done is checked after each served item, so RunUntil returns as soon as the condition holds
    // and leaves later work queued.
    while (ServeOne(lock)) {
      lock.unlock();
      const bool finished = done();
      lock.lock();
      if (finished) return true;
    }
    lock.unlock();
    if (done()) return true;
    lock.lock();
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // The loop wakes on new work, after the check interval, or at the deadline, whichever comes
    // first.
    state_->workReady.wait_until(lock, std::min(deadline, now + kCheckInterval));
  }
}

void PlainMessageLoop::RunFor(std::chrono::milliseconds time) {
  RunUntil([] { return false; }, time);
}

void PlainMessageLoop::Run() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  while (!state_->quit) {
    // Quit sets quit under the same mutex before notifying, and quit is checked before each wait,
    // so the wake-up cannot be missed; the work running at that moment still finishes.
    if (!ServeOne(lock)) state_->workReady.wait(lock);
  }
}

void PlainMessageLoop::Quit() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->quit = true;
  state_->workReady.notify_all();
}
