# The actuator selection and the write from a backup file, headless, with
# referred data and backup files written by the tests, and the whole write
# road into the simulated controller.
if(VMQ_WITH_GUI)
  vmq_add_gtest(test_gui_select
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/gui_select/ReadfileTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_select/SelActTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_select/WriteRoadTest.cpp
    LIBS vmq_shell vmq_sim vmq_test_support vmq_link Qt6::Test
    LABELS gui
    TIMEOUT 300)
endif()
