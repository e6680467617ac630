vmq_add_gtest(test_data_catalog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_catalog/CatalogTablesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/data_catalog/ModelTextTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/data_catalog/ComboPrdCtrlTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/data_catalog/SettingsFileTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/data_catalog/FileCmnTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/data_catalog/ParamListTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/data_catalog/PlatformFilesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/data_catalog/FileReplacerTest.cpp
  LIBS vmq_shell_prdctrl vmq_data_catalog vmq_data_reader vmq_platform_files
  LABELS unit)

# The settings writer on a full disk (fdopen wrapped at link time).
vmq_add_gtest(test_settings_disk_full
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_catalog/SettingsDiskFullTest.cpp
  LIBS vmq_data_catalog vmq_platform_files
  LABELS unit)
if(TARGET test_settings_disk_full)
  target_link_options(test_settings_disk_full PRIVATE -Wl,--wrap=fdopen)
endif()
