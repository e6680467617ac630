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
            ${CMAKE_CURRENT_LIST_DIR}/gui_comm/CommMainWindowTest.cpp
    LIBS ${_vmq_gui_comm_libs} vmq_shell
    LABELS gui
    TIMEOUT 180)
  # The full scan runs about a minute; it carries the label "slow" besides
  # "gui", which vmq_add_gtest cannot pass on (one label only), so its one
  # test is registered here.
  if(VMQ_TESTS)
    find_package(GTest REQUIRED)
    add_executable(test_gui_comm_scan ${CMAKE_CURRENT_LIST_DIR}/gui_comm/ScanTest.cpp)
    target_link_libraries(test_gui_comm_scan PRIVATE ${_vmq_gui_comm_libs} GTest::gtest GTest::gtest_main)
    target_include_directories(test_gui_comm_scan PRIVATE ${PROJECT_SOURCE_DIR})
    set(_vmq_scan_test ScanTest.ScanWithoutControllerTriesAll192CandidatesThenShowsTheMessageOnce)
    add_test(NAME ${_vmq_scan_test} COMMAND test_gui_comm_scan --gtest_filter=${_vmq_scan_test})
    set_tests_properties(${_vmq_scan_test} PROPERTIES
      LABELS "gui;slow" TIMEOUT 400
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VMQ_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endif()
