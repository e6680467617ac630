# The program version text (the version comes from the build).
vmq_library(vmq_data_version
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CVersion.cpp)
