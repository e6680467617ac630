# The backup dialog, the Help page's SV number reading and the update of the
# referred data set, headless against the simulated controller.
if(VMQ_WITH_GUI)
  vmq_add_gtest(test_gui_backup
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/gui/GuiTestMain.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_backup/BackupDialogTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_backup/BackupLookTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_backup/DataUpdateTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_backup/HelpPageTest.cpp
    LIBS vmq_shell vmq_test_support vmq_sim Qt6::Test
    LABELS gui
    TIMEOUT 180)
endif()
