# The demonstration data set, read as the build installs it.
vmq_add_gtest(test_sample_data
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sample_data/SampleDataTest.cpp
  LIBS vmq_data_catalog vmq_data_reader vmq_data_backup vmq_data_version vmq_link vmq_platform_files
  LABELS unit)
if(TARGET test_sample_data AND TARGET vmq_sample_data)
  target_compile_definitions(test_sample_data PRIVATE VMQ_SAMPLE_PROGRAM_FOLDER="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/")
  add_dependencies(test_sample_data vmq_sample_data)
endif()
