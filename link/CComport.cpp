/*
 * Owns the one serial port and its receive thread, and tells CModbus when a port opens, is retuned
 * or closes, so each port's book of owed replies keeps step. Whether the closed port still owed
 * values carries over to the next one opened.
 */
#include "link/CComport.h"

#include "link/CModbus.h"
#include "platform/PortMap.h"

CComport::CComport() : programFolder_(PortMap::ProgramFolder()) {}

CComport::~CComport() { Close(); }

PortHandle CComport::Open(int portNumber, int baudRate) {
  return OpenDevice(PortMap(programFolder_).PathOf(portNumber).string(), baudRate);
}

PortHandle CComport::OpenDevice(const std::string& device, int baudRate) {
  Close();
  std::unique_ptr<SerialPort> port = SerialPort::Open(device);
  if (!port) return nullptr;
  const bool purged = port->Purge();
  const bool configured = port->Configure(baudRate);
  if (!purged || !configured) return nullptr;
  port_ = std::move(port);
  // Only after the port is kept, so a failed open creates no book.
  CModbus::PortOpened(port_.get(), owedFromBefore_);
  return port_.get();
}

PortHandle CComport::SetBaud(int baudRate, PortHandle handle) {
  if (!handle || handle != port_.get()) return nullptr;
  CModbus::LineRetuned(handle);
  const bool purged = port_->Purge();
  const bool configured = port_->Configure(baudRate);
  return (purged && configured) ? handle : nullptr;
}

void CComport::Close() {
  if (!port_) return;
  owedFromBefore_ = CModbus::PortClosing(port_.get());
  StopReceive();
  // Reset last, after the exchange and receive thread have stopped.
  port_.reset();
}

void CComport::StartReceive(CRxdThread::ByteCallback callback, PortHandle handle) {
  receiver_.Start(std::move(callback), handle);
  receiving_ = true;
}

void CComport::StopReceive() {
  if (!receiving_) return;
  receiver_.Stop();
  receiving_ = false;
}
