# The program's numbers under a user locale with a decimal comma.
if(VMQ_WITH_GUI)
  vmq_add_gtest(test_locale
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/locale/LocaleTest.cpp
    LIBS vmq_platform_qt vmq_data_catalog vmq_data_backup vmq_platform_files
    LABELS gui)
endif()
