# Backup files: row tables, the backup data set and the file container.
vmq_library(vmq_data_backup
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CBackupFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CFileBind.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CBackupFileRw.cpp
  PUBLIC_LIBS vmq_data_reader vmq_platform_base vmq_platform_files
  LIBS vmq_data_version)
