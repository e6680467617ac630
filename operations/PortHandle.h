#pragma once

// The handle of the open COM port as the serial port object gives it. A
// value-initialised handle (PortHandle{}) means no port.
#if __has_include("link/CComport.h")
#include <utility>

#include "link/CComport.h"
using PortHandle = decltype(std::declval<CComport&>().Open(0, 0));
#else
using PortHandle = void*;
#endif

inline bool IsPortOpen(PortHandle handle) { return !(handle == PortHandle{}); }
