/*
 * Wraps a one-shot timer: Start arms it with the process-wide delay, StartAfter with a given one,
 * and Stop disarms it.
 */
#include "link/CTimer.h"

namespace {
// One atomic value shared by every timer.
std::atomic<long> g_delayMs{CTimer::kDelay.count()};
}

void CTimer::SetDelay(std::chrono::milliseconds delay) { g_delayMs.store(static_cast<long>(delay.count())); }

std::chrono::milliseconds CTimer::Delay() { return std::chrono::milliseconds(g_delayMs.load()); }

void CTimer::Start(Callback callback) { StartAfter(Delay(), std::move(callback)); }

void CTimer::StartAfter(std::chrono::milliseconds delay, Callback callback) { timer_.Start(delay, std::move(callback)); }

void CTimer::Stop() { timer_.Stop(); }
