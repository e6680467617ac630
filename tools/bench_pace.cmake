# vmq-bench-pace: the link with a slow controller: slow spells in group 6
# (fixed, growing, drawn per request) and in the whole backup, alone and with
# lost replies, random service times, and the backup started again after a
# give-up, beside clean runs. A benchmark, not a test: run it by hand.
if(VMQ_WITH_GUI)
  add_executable(vmq-bench-pace
    ${CMAKE_CURRENT_LIST_DIR}/bench/pace_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench/FrameWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench/KnownContent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench/RestartBackup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench/Spell.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench/SpellBackup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench/SpellBench.cpp)
  target_link_libraries(vmq-bench-pace PRIVATE vmq_bench_backup vmq_bench_loss)
endif()
