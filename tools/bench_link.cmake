# vmq-bench-link: the link's turnaround and CPU use against a libmodbus master.
# A benchmark, not a test: run it by hand.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VMQ_BENCH_LIBMODBUS REQUIRED IMPORTED_TARGET libmodbus)
add_executable(vmq-bench-link ${CMAKE_CURRENT_LIST_DIR}/bench/link_bench.cpp)
target_link_libraries(vmq-bench-link PRIVATE vmq_link vmq_sim PkgConfig::VMQ_BENCH_LIBMODBUS)
