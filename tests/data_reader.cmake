vmq_add_gtest(test_data_reader
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/data_reader/CCodeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_reader/ExpressionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_reader/ConverterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_reader/CBparamRwTest.cpp
  LIBS vmq_data_reader
  LABELS unit)

if(VMQ_TESTS)
  add_test(NAME datafile_tool.RoundTrip
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/data_reader/datafile_tool.sh $<TARGET_FILE:vmq-datafile>)
  set_tests_properties(datafile_tool.RoundTrip PROPERTIES LABELS unit TIMEOUT 60)
  add_test(NAME datafile_tool.BadInputsAndOutputs
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/data_reader/datafile_errors.sh $<TARGET_FILE:vmq-datafile>
            ${PROJECT_SOURCE_DIR}/tests/data_backup/fixtures/backup-v3.bkp)
  set_tests_properties(datafile_tool.BadInputsAndOutputs PROPERTIES LABELS unit TIMEOUT 60)
endif()
