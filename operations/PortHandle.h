#pragma once

// The handle of the open COM port (null: no port) as the serial port object gives it.
#include "link/CComport.h"

inline bool IsPortOpen(PortHandle handle) { return handle != nullptr; }
