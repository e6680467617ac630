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
