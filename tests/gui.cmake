# GUI tests of the window layer, the communicating-dialog base, the progress
# window and the shell, headless, each dialog driven for real.
if(VMQ_WITH_GUI)
  vmq_add_gtest(test_gui
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/gui/AppTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui/DialogComTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui/DialogLookTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui/GuiTestMain.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui/MainWindowTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui/ProgressTest.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gui/TermsTest.cpp
    LIBS vmq_shell vmq_test_support vmq_sim Qt6::Test
    LABELS gui
    TIMEOUT 90)
  if(TARGET test_gui)
    target_compile_definitions(test_gui PRIVATE VMQ_PROGRAM_FILE="$<TARGET_FILE:vmq-data-writer>")
    add_dependencies(test_gui vmq-data-writer)
  endif()
endif()
