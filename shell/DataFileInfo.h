#pragma once

#include <string>

// One referred data file found by the update of the data set, recognised by
// its name: "<family>_para(<code>_SV<sv>).vmp" or "<family>_step(<code>_SV<sv>).vms".
struct DataFileInfo {
  std::string name;    // the file name without its folder
  int kind = 0;        // 0 parameter file (.vmp), 1 step file (.vms)
  int family = 0;      // index 0-8 in the catalogue's family table
  int controller = 0;  // 0: the controller code of row 0 ("VMQ9"); 1: any other code
  int svNumber = 0;    // the SV code in the name (100 stands for SV 1.00)
};
