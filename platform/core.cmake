# Qt-free platform core: serial port, port map, reply timer, threads and the
# registered messages with their plain UI-thread loop.
vmq_library(vmq_platform_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/IMessageDispatcher.cpp
)
