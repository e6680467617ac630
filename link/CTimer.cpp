#include "link/CTimer.h"

void CTimer::Start(Callback callback) { timer_.Start(kDelay, std::move(callback)); }

void CTimer::Stop() { timer_.Stop(); }
