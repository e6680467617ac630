vmq_add_fuzzer(backup_read
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/backup_read.cpp
  LIBS vmq_data_backup
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/backup_read)
