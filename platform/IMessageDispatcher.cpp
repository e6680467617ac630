/*
 * Send and Post are built on the three thread operations of the window layer. Send wraps the
 * handler's Dispatch in a blocking Call, Post queues it, and Notify chooses between waiting and
 * queuing by the calling thread. A mutex-guarded registry gives out message ids by name, and an
 * atomic pointer holds the installed dispatcher.
 */
#include "platform/IMessageDispatcher.h"

#include "platform/WorkerThread.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, MessageId> ids;
  MessageId next = 0xC000;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::atomic<IMessageDispatcher*> g_dispatcher{nullptr};

}  // namespace

void IMessageDispatcher::SetHandler(Handler handler) { handler_ = std::move(handler); }

LResult IMessageDispatcher::Dispatch(MessageId message, WParam wParam, LParam lParam) {
  return handler_ ? handler_(message, wParam, lParam) : 0;
}

bool IMessageDispatcher::Call(const std::function<void()>& fn) {
  if (IsUiThread()) {
    fn();
    return true;
  }
  // A false from BeginUiWait is passed on as Call's false without running fn, so a stopping worker
  // is never left waiting on the UI thread.
  if (!WorkerThread::BeginUiWait()) return false;
  InvokeOnUiThread(fn);
  WorkerThread::EndUiWait();
  return true;
}

bool IMessageDispatcher::Notify(std::function<void()> fn) {
  if (IsUiThread() || !WorkerThread::OnWorker()) return Call(fn);
  if (WorkerThread::Stopping()) return false;
  PostToUiThread(std::move(fn));
  return true;
}

LResult IMessageDispatcher::Send(MessageId message, WParam wParam, LParam lParam) {
  LResult result = 0;
  // When Call returns false the handler never runs and Send returns 0.
  Call([&] { result = Dispatch(message, wParam, lParam); });
  return result;
}

void IMessageDispatcher::Post(MessageId message, WParam wParam, LParam lParam) {
  // The queued function captures this, so the dispatcher must outlive every message still waiting
  // in the queue.
  PostToUiThread([this, message, wParam, lParam] { Dispatch(message, wParam, lParam); });
}

MessageId RegisterMessage(const char* name) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // try_emplace stores next only for a new name, so a repeated name costs no id: "A" gets 0xC000,
  // "B" 0xC001, and "A" again 0xC000.
  auto [it, added] = registry.ids.try_emplace(name, registry.next);
  if (added) ++registry.next;
  return it->second;
}

IMessageDispatcher* GetMessageDispatcher() { return g_dispatcher.load(); }

void SetMessageDispatcher(IMessageDispatcher* dispatcher) { g_dispatcher.store(dispatcher); }
