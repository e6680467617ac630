# vmq-bench-reader: times a column read and the header search (not a test).
add_executable(vmq-bench-reader ${CMAKE_CURRENT_LIST_DIR}/bench/reader_bench.cpp)
target_link_libraries(vmq-bench-reader PRIVATE vmq_data_reader)
