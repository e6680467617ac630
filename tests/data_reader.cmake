vmq_add_gtest(test_data_reader
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/data_reader/CCodeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_reader/ExpressionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_reader/ConverterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_reader/CBparamRwTest.cpp
  LIBS vmq_data_reader
  LABELS unit)
