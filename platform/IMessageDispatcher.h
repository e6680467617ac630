#pragma once

#include <cstdint>
#include <functional>

// Registered messages to the main window, sent or posted from any thread.
//
// The window layer implements the three thread operations below (with Qt:
// QMetaObject::invokeMethod on an object living in the UI thread, with
// Qt::BlockingQueuedConnection for InvokeOnUiThread and Qt::QueuedConnection
// for PostToUiThread). Everything else (the message registry, the main
// window's handler, Send and Post) is provided here on top of them.
//
// Rules every implementation keeps:
// - InvokeOnUiThread called on the UI thread runs the function at once, on
//   the caller's stack. Called from another thread it queues the function to
//   the UI thread and blocks until it has run there. It must also be served
//   while the UI thread runs a nested modal loop (a message box, a modal
//   dialog), as Qt's blocking queued invocation is.
// - PostToUiThread queues the function and returns at once; queued
//   functions run in the order they were posted.
// - Neither may drop a function while the UI thread lives.

using MessageId = unsigned int;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

class IMessageDispatcher {
 public:
  // The main window's handler of every registered message.
  using Handler = std::function<LResult(MessageId message, WParam wParam, LParam lParam)>;

  virtual ~IMessageDispatcher() = default;

  // ---- implemented by the window layer (or PlainMessageLoop in tests) ----
  virtual bool IsUiThread() const = 0;
  virtual void InvokeOnUiThread(const std::function<void()>& fn) = 0;
  virtual void PostToUiThread(std::function<void()> fn) = 0;

  // ---- provided ----
  // Installs the main window's handler; call it on the UI thread. An empty
  // handler makes every message return 0 unhandled.
  void SetHandler(Handler handler);
  // SendMessage: handled on the UI thread while the caller waits; from the
  // UI thread itself, handled at once. Returns the handler's result.
  LResult Send(MessageId message, WParam wParam, LParam lParam);
  // PostMessage: queued to the UI thread, handled when it next serves its queue.
  void Post(MessageId message, WParam wParam, LParam lParam);
  // Runs fn on the UI thread while the caller waits (at once on the UI thread).
  // Called from a WorkerThread whose stop was requested, it runs nothing and
  // returns false: a stopping worker never blocks on the UI thread.
  bool Call(const std::function<void()>& fn);
  // The same, but a WorkerThread does not wait: fn is queued to the UI thread,
  // in order with what Call and Post queue, and the worker goes on. A
  // stopping worker queues nothing and gets false. Any other thread waits as
  // in Call.
  bool Notify(std::function<void()> fn);

 private:
  LResult Dispatch(MessageId message, WParam wParam, LParam lParam);

  Handler handler_;  // touched on the UI thread only
};

// RegisterWindowMessage: the same name gives the same id for the whole
// process (ids from 0xC000 up, never 0). Thread-safe.
MessageId RegisterMessage(const char* name);

// The process-wide dispatcher to the main window. Not owned; the installer
// keeps it alive until it installs nullptr. Thread-safe.
IMessageDispatcher* GetMessageDispatcher();
void SetMessageDispatcher(IMessageDispatcher* dispatcher);
