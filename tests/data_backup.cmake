vmq_add_gtest(test_data_backup
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/BackupTablesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/FileBindBuildTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/FileBindParseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/BackupFileRwTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/VersionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/TextCodecTest.cpp
  LIBS vmq_data_backup vmq_shell_version vmq_platform_codec vmq_link vmq_test_support
  LABELS unit)
if(TARGET test_data_backup)
  target_compile_definitions(test_data_backup PRIVATE
    VMQ_FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/data_backup/fixtures")
endif()
