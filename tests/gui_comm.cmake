# The communication setup: list rules and scan order (no Qt), and the screens
# against the simulated controller on a pseudo-terminal.
vmq_add_gtest(test_comm_lists
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_comm/CommListsTest.cpp
  LIBS vmq_operations_comm_lists
  LABELS unit)

if(VMQ_WITH_GUI)
  set(_vmq_gui_comm_libs vmq_operations_comm vmq_sim vmq_test_support Qt6::Test)
  vmq_add_gtest(test_gui_comm
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_comm/CommCheckTest.cpp ${CMAKE_CURRENT_LIST_DIR}/gui_comm/CommScreenTest.cpp
    LIBS ${_vmq_gui_comm_libs}
    LABELS gui
    TIMEOUT 180)
  vmq_add_gtest(test_gui_comm_scan
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_comm/ScanTest.cpp
    LIBS ${_vmq_gui_comm_libs}
    LABELS gui slow
    TIMEOUT 400)
endif()
