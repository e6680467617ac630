#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The serial-port list: the folder System/ports/ beside the program holds one
// symbolic link per port, named COMn and pointing at a device (/dev/ttyUSB0,
// /dev/ttyS0, a pseudo-terminal). A serial device found without a link gets
// the lowest free number, so a number stays with its device from run to run;
// a link whose device is gone keeps its number. The operator may rename a
// link to give a device another number.
class PortMap {
 public:
  struct Entry {
    int number;          // n of COMn
    std::string name;    // "COMn"
    std::string device;  // the link's target
  };

  // programFolder: the folder of the program file (tests use a temp folder).
  explicit PortMap(std::filesystem::path programFolder);

  // The folder of the program file, from /proc/self/exe.
  static std::filesystem::path ProgramFolder();
  // Serial devices present on this machine: /dev/ttyUSB*, /dev/ttyACM* and
  // the /dev/ttyS* that have a real UART behind them.
  static std::vector<std::string> DetectSerialDevices();

  const std::filesystem::path& Folder() const { return folder_; }
  // Gives every device of `devices` that no link points at a new link.
  void AddMissing(const std::vector<std::string>& devices);
  // AddMissing(DetectSerialDevices()), then List().
  std::vector<Entry> Refresh();
  // The links whose targets exist, in number order.
  std::vector<Entry> List() const;
  // The path to open for COMn: the link itself.
  std::filesystem::path PathOf(int number) const;

 private:
  std::filesystem::path folder_;
};
