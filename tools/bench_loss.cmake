# vmq-bench-loss: the link on a line that loses replies at random, against
# the plain rule on the same loss patterns. Its library runs group 6 through
# our master and the plain rule on a faulty paced simulator. A benchmark, not
# a test: run it by hand.
vmq_library(vmq_bench_loss
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/bench/LossBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench/ParamReadRun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench/PlainRun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench/ReadCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench/ReopenBench.cpp
  PUBLIC_LIBS vmq_link vmq_bench_sim)
add_executable(vmq-bench-loss ${CMAKE_CURRENT_LIST_DIR}/bench/loss_bench.cpp)
target_link_libraries(vmq-bench-loss PRIVATE vmq_bench_loss)
