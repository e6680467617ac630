# The communication setup: list rules and scan order (no Qt), and the screens
# against the simulated controller on a pseudo-terminal.
vmq_add_gtest(test_comm_lists
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_comm/CommListsTest.cpp
  LIBS vmq_operations_comm_lists
  LABELS unit)
