# The program version text (Qt-free; the version comes from the build).
vmq_library(vmq_shell_version
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CVersion.cpp)
