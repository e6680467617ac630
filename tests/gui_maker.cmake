# The maker setup and its road from the main window, headless, with the
# referred data files written by the tests.
if(VMQ_WITH_GUI)
  vmq_add_gtest(test_gui_maker
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/gui/GuiTestMain.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_maker/AccessCodeTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_maker/MakerLookTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_maker/MakerRoadTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui_maker/MakerSetupTest.cpp
    LIBS vmq_shell vmq_test_support vmq_sim Qt6::Test
    LABELS gui
    TIMEOUT 120)
endif()
