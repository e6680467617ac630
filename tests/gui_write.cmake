# The write confirmation and its write sequence against the simulated
# controller on a pseudo-terminal.
if(VMQ_WITH_GUI)
  vmq_add_gtest(test_gui_write
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_write/WriteTest.cpp
    LIBS vmq_operations_comm vmq_sim vmq_test_support Qt6::Test
    LABELS gui
    TIMEOUT 300)
endif()
