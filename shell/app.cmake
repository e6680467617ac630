# The application shell: start-up, main window and its pages, the terms
# dialog; and the program file itself.
if(VMQ_WITH_GUI)
  vmq_library(vmq_shell
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/CDlgAgree.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CDlgMain.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CDlgReadfile.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CDlgSelAct.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CMainApp.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CPageFunc.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CPageHelp.h
      ${CMAKE_CURRENT_LIST_DIR}/CTabOpe.cpp
    PUBLIC_LIBS vmq_operations vmq_operations_comm vmq_shell_prdctrl vmq_data_catalog vmq_data_backup)
  vmq_qt_target(vmq_shell)

  add_executable(vmq-data-writer ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(vmq-data-writer PRIVATE vmq_shell)
endif()
