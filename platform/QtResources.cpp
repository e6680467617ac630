/*
 * Registers the gui resource set once per process, through a function-local static that is
 * initialised on the first call.
 */
#include "platform/QtResources.h"

#include <QtGlobal>

void InitQtResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(gui);
    return true;
  }();
  (void)done;
}
