# Qt-free platform core: serial port, port map, reply timer, worker threads
# and the registered messages with their plain UI-thread loop.
vmq_library(vmq_platform_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/IMessageDispatcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OneShotTimer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlainMessageLoop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PortMap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialPort.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerialPortTermios2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkerThread.cpp
)
