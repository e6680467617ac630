# vmq-bench-backup: the whole backup through the backup dialog from the paced
# simulator, against the wire time of its requests and replies.
# A benchmark, not a test: run it by hand.
if(VMQ_WITH_GUI)
  vmq_library(vmq_bench_backup
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/BackupRun.cpp
    PUBLIC_LIBS vmq_bench_dialog vmq_operations_backup vmq_data_catalog)
  add_executable(vmq-bench-backup ${CMAKE_CURRENT_LIST_DIR}/bench/backup_bench.cpp)
  target_link_libraries(vmq-bench-backup PRIVATE vmq_bench_backup)
endif()
