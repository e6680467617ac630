vmq_add_gtest(test_platform_base
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform/StringTableTest.cpp
  LIBS vmq_platform_base
  LABELS unit)
