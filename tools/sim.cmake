# The controller simulator: the slave logic as a library (tests run it
# in-process) and the vmq-sim program.
vmq_library(vmq_sim
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sim/SimController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim/SimDump.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim/SimFault.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim/SimLossPattern.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim/SimOutgoing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim/SimReplyQueue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim/SimServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim/SimServiceTime.cpp
  PUBLIC_LIBS vmq_platform_core
  LIBS vmq_platform_files)

add_executable(vmq-sim ${CMAKE_CURRENT_LIST_DIR}/sim/main.cpp)
target_link_libraries(vmq-sim PRIVATE vmq_sim)
