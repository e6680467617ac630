#pragma once

#include <cstdint>

// The communication settings handed with WM_OPENPORT and WM_REOPENPORT.
struct PortSettings {
  std::int32_t port;      // n of COMn
  std::int32_t baudRate;  // bit/s, 9,600 to 230,400
  std::int32_t id;        // controller ID: the Modbus slave address, 1 to 32
};
