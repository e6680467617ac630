vmq_add_gtest(test_data_backup
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/BackupTablesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/FileBindBuildTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/FileBindParseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/BackupFileRwTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/BackupWholeFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/VersionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_backup/TextCodecTest.cpp
  LIBS vmq_data_backup vmq_data_version vmq_platform_codec vmq_link vmq_test_support
  LABELS unit)
if(TARGET test_data_backup)
  target_compile_definitions(test_data_backup PRIVATE
    VMQ_FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/data_backup/fixtures")
endif()

# The backup writer with fdopen made to fail (wrapped at link time).
vmq_add_gtest(test_backup_open_failure
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_backup/BackupOpenFailureTest.cpp
  LIBS vmq_data_backup vmq_data_version vmq_link vmq_test_support
  LABELS unit)
if(TARGET test_backup_open_failure)
  target_link_options(test_backup_open_failure PRIVATE -Wl,--wrap=fdopen)
endif()

# vmq-datafile turns the fixed backup file into values, writes them into a new
# backup file and reads both back to the same images.
if(VMQ_TESTS AND TARGET vmq-datafile)
  add_test(NAME datafile.backup_commands
    COMMAND sh -c "set -e; d=$(mktemp -d); trap 'rm -rf \"$d\"' EXIT; t='$<TARGET_FILE:vmq-datafile>'; f='${CMAKE_CURRENT_LIST_DIR}/data_backup/fixtures/backup-v3.bkp'; \"$t\" backup-values \"$f\" > \"$d/values.txt\"; \"$t\" backup-write \"$d/values.txt\" \"$d/new.bkp\" --sv 250; \"$t\" backup-dump \"$f\" > \"$d/a.txt\"; \"$t\" backup-dump \"$d/new.bkp\" --controller 200 > \"$d/b.txt\"; cmp \"$d/a.txt\" \"$d/b.txt\"; grep -q '^unit-name VMQ-UNIT 042$' \"$d/b.txt\"; ! \"$t\" backup-dump \"$d/new.bkp\" --controller 300 2>/dev/null")
  set_tests_properties(datafile.backup_commands PROPERTIES LABELS unit)
endif()

# vmq-datafile refuses cut and damaged backup files as the program does.
if(VMQ_TESTS AND TARGET vmq-datafile)
  add_test(NAME datafile_tool.DamagedBackupsRefused
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/data_backup/datafile_damaged_backups.sh $<TARGET_FILE:vmq-datafile>
            ${CMAKE_CURRENT_LIST_DIR}/data_backup/fixtures/backup-v3.bkp)
  set_tests_properties(datafile_tool.DamagedBackupsRefused PROPERTIES LABELS unit TIMEOUT 60)
endif()
