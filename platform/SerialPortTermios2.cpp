// termios2 lives in the kernel's headers, which clash with <termios.h>;
// this file includes only those.
#include <asm/ioctls.h>
#include <asm/termbits.h>

#include "platform/SerialPort.h"

extern "C" int ioctl(int fd, unsigned long request, ...);

bool SetCustomBaudRate(int fd, int baudRate) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = static_cast<speed_t>(baudRate);
  tio.c_ospeed = static_cast<speed_t>(baudRate);
  return ioctl(fd, TCSETS2, &tio) == 0;
}

int GetBaudRate(int fd) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return -1;
  return static_cast<int>(tio.c_ospeed);
}
