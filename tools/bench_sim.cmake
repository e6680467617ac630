# What the benchmarks share beneath the rest: the paced simulator as they run it.
vmq_library(vmq_bench_sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/PacedSim.cpp
  PUBLIC_LIBS vmq_sim)
