# The controller link: serial port, receive thread, reply timer, Modbus RTU
# master, request groups and register map.
vmq_library(vmq_link
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CCommand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CComport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CEepromMap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CModbus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CRxdThread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTimer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OwedReplies.cpp
  PUBLIC_LIBS vmq_platform_core)
