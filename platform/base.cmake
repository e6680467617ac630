# Qt-free platform base: string table and the prompt service.
vmq_library(vmq_platform_base
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StringTable.cpp ${CMAKE_CURRENT_LIST_DIR}/IPrompt.cpp
  PUBLIC_LIBS vmq_strings)
