# Communication setup and check: the scan order and the settings lists (no Qt),
# and the communication screens with their combo boxes.
vmq_library(vmq_operations_comm_lists
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CCommScan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCommLists.cpp
  PUBLIC_LIBS vmq_platform_base)

if(VMQ_WITH_GUI)
  vmq_library(vmq_operations_comm
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/CComboBaud.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CComboCtrlId.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CComboPort.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CDialogCnfComm.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CDlgComm.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CDlgComm2.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CDlgCnffile.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CPageComm.cpp
    PUBLIC_LIBS vmq_operations vmq_operations_comm_lists vmq_data_catalog vmq_data_backup)
  vmq_qt_target(vmq_operations_comm)
endif()
