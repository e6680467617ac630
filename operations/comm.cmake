# Communication setup and check: the scan order and the settings lists (no Qt),
# and the communication screens with their combo boxes.
vmq_library(vmq_operations_comm_lists
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CCommScan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCommLists.cpp
  PUBLIC_LIBS vmq_platform_base)
