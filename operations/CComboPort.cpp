/*
 * Fills the port combo from the port map beside the program, and selects the requested port by the
 * shared rules.
 */
#include "operations/CComboPort.h"

#include "data/CFileCmn.h"
#include "operations/CCommLists.h"
#include "platform/PortMap.h"

int CComboPort::Fill(int useRegistry, int port) {
  // With useRegistry 0 the items are kept and only the selection changes.
  if (useRegistry) FillFromRegistry();
  SelectPort(port);
  return 0;
}

int CComboPort::FillFromRegistry() {
  ResetContent();
  const std::string folder = CFileCmn::GetExeFolder();
  // With the list left empty, a later SelectPort adds the not-available item.
  if (folder.empty()) return 1;
  for (const PortMap::Entry& entry : PortMap(folder).Refresh()) AddString(entry.name);
  return 0;
}

void CComboPort::SelectPort(int port) { CCommLists::SelectPort(*this, port); }
