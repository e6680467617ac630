# What the dialog benchmarks share: the paced simulator on a linked port, the
# scripted prompt, the routing of the exchange's messages and the report.
if(VMQ_WITH_GUI)
  vmq_library(vmq_bench_dialog
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/DialogBench.cpp
    PUBLIC_LIBS vmq_operations_comm vmq_bench_sim)
endif()
