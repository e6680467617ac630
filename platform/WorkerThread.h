#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A worker thread that the UI thread can stop without ever deadlocking on it.
//
// The body marks each piece of work with Enter()/Leave(). A message sent to
// the UI thread from inside such a piece (IMessageDispatcher::Call) marks the
// thread as waiting on the UI. Stop() then:
// - on the worker itself, or while the worker waits on the UI thread (the
//   caller is handling that very message): sets the stop flag and returns at
//   once; the worker ends by itself and enters no further work;
// - otherwise waits until the current piece of work is done and the thread
//   has ended (at most maxWait).
// After Stop() returns, Enter() never succeeds again and a message that the
// worker has not yet sent is dropped.
class WorkerThread {
 public:
  class Control;
  using Body = std::function<void(Control&)>;

  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread();  // Stop with the default wait

  void Start(Body body);
  // wake is called after the stop flag is set, to end a blocking wait of the body.
  void Stop(const std::function<void()>& wake, std::chrono::milliseconds maxWait = kDefaultWait);
  bool Running() const { return control_ != nullptr; }

  static constexpr std::chrono::milliseconds kDefaultWait{3000};

  // The worker's side.
  class Control {
   public:
    bool StopRequested() const { return stop_.load(); }  // without a lock: cheap between bytes
    bool Enter();  // false once a stop was requested
    void Leave();

   private:
    friend class WorkerThread;
    friend struct UiWaitAccess;
    enum class State { Idle, Busy, WaitingOnUi, Done };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> stop_{false};  // written under mutex_
    State state_ = State::Idle;
  };

  // Used by IMessageDispatcher::Call around a blocking wait on the UI thread.
  // BeginUiWait returns false (send nothing) when the calling worker is stopping.
  static bool BeginUiWait();
  static void EndUiWait();
  // Used by IMessageDispatcher::Notify, which queues a message without
  // waiting: whether the caller is a worker, and whether it is stopping (then
  // nothing may be queued). A worker that does not wait is waited for by
  // Stop like one between pieces of work.
  static bool OnWorker();
  static bool Stopping();

 private:
  std::shared_ptr<Control> control_;
  std::thread thread_;
};
