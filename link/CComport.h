#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "link/CRxdThread.h"
#include "platform/SerialPort.h"

// The handle of an open port; null: no port open.
using PortHandle = SerialPort*;

// The one serial port of the system and its receive thread. COMn opens the
// link System/ports/COMn beside the program (see PortMap).
class CComport {
 public:
  CComport();
  virtual ~CComport();  // closes the port, stopping the receive thread first

  // Opens COMn with the line settings; a port already held is closed first.
  // Null on failure, and then no port is held.
  PortHandle Open(int portNumber, int baudRate);
  // The same for a device path (the link tool).
  PortHandle OpenDevice(const std::string& device, int baudRate);
  // Applies the line settings with a new rate to the held port without
  // reopening it. Null on failure (the port stays open) or when `handle` is
  // not the held port.
  PortHandle SetBaud(int baudRate, PortHandle handle);
  void Close();
  PortHandle Handle() const { return port_.get(); }

  void StartReceive(CRxdThread::ByteCallback callback, PortHandle handle);
  void StopReceive();
  bool IsReceiving() const { return receiving_; }

  // The folder of the program file; System/ports lies in it. Defaults to
  // the folder of the running program.
  void SetProgramFolder(const std::filesystem::path& folder) { programFolder_ = folder; }

 private:
  CRxdThread receiver_;
  std::unique_ptr<SerialPort> port_;
  bool receiving_ = false;
  // The port last closed while the controller still owed replies that carry
  // values: the next port opened owes them from before.
  bool owedFromBefore_ = false;
  std::filesystem::path programFolder_;
};
