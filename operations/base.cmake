# The communicating-dialog base, the progress window, the alert picture and
# the registered messages.
if(VMQ_WITH_GUI)
  vmq_library(vmq_operations
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/CAlertImg.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CDialogCom.cpp
      ${CMAKE_CURRENT_LIST_DIR}/CDlgPrgress.cpp
      ${CMAKE_CURRENT_LIST_DIR}/RegisteredMessages.cpp
    PUBLIC_LIBS vmq_platform_qt vmq_link)
  vmq_qt_target(vmq_operations)
endif()
