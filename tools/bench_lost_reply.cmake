# vmq-bench-lost-reply: what lost replies cost beside a clean run: one lost
# in the whole backup through the dialog, and group 6 on a lossy line against
# the plain rule. A benchmark, not a test: run it by hand.
if(VMQ_WITH_GUI)
  add_executable(vmq-bench-lost-reply ${CMAKE_CURRENT_LIST_DIR}/bench/lost_reply_bench.cpp)
  target_link_libraries(vmq-bench-lost-reply PRIVATE vmq_bench_backup vmq_bench_loss)
endif()
