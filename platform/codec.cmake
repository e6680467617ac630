# CP932 <-> UTF-8 conversion for texts of the data files shown on screen.
vmq_library(vmq_platform_codec
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextCodec.cpp)
