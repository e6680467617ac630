#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/IMessageDispatcher.h"

// A UI-thread loop of our own for programs and tests without a window layer.
// The thread that constructs it is its UI thread; that thread serves the
// queue while it runs Run, RunUntil or RunFor. Invocations still waiting when
// the loop is destroyed return without running.
class PlainMessageLoop final : public IMessageDispatcher {
 public:
  PlainMessageLoop();
  ~PlainMessageLoop() override;

  bool IsUiThread() const override;
  void InvokeOnUiThread(const std::function<void()>& fn) override;
  void PostToUiThread(std::function<void()> fn) override;

  // UI thread: serves the queue until done() holds or the time is up;
  // returns done(). done() is checked after each piece of work and at least
  // every few milliseconds.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds maxTime);
  void RunFor(std::chrono::milliseconds time);
  // UI thread: serves the queue until Quit (from any thread).
  void Run();
  void Quit();

 private:
  struct Work {
    std::function<void()> fn;
    bool* done = nullptr;  // set for an invocation whose caller waits
  };
  // Shared with waiting callers, so that a caller still waking up never
  // touches a destroyed loop.
  struct State {
    std::mutex mutex;
    std::condition_variable workReady;  // the UI thread waits here
    std::condition_variable workDone;   // waiting callers wait here
    std::deque<Work> queue;
    bool quit = false;
    bool closed = false;
  };
  bool ServeOne(std::unique_lock<std::mutex>& lock);

  const std::thread::id uiThread_;
  const std::shared_ptr<State> state_;
};
