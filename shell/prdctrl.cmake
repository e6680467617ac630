# The linked product lists of the actuator selection (no Qt).
vmq_library(vmq_shell_prdctrl
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CComboPrdCtrl.cpp
  PUBLIC_LIBS vmq_data_catalog vmq_platform_files)
