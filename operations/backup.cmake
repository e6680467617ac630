# The backup sequence: the backup dialog reads the controller into a backup file.
if(VMQ_WITH_GUI)
  vmq_library(vmq_operations_backup
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CDlgBackup.cpp
    PUBLIC_LIBS vmq_operations vmq_data_backup)
  vmq_qt_target(vmq_operations_backup)
endif()
