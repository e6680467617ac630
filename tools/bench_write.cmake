# vmq-bench-write: the whole write through the write confirmation into the
# paced simulator, against the floor of the line and the mandated waits.
# A benchmark, not a test: run it by hand.
if(VMQ_WITH_GUI)
  add_executable(vmq-bench-write ${CMAKE_CURRENT_LIST_DIR}/bench/write_bench.cpp)
  target_link_libraries(vmq-bench-write PRIVATE vmq_bench_dialog)
endif()
