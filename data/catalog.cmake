# The actuator catalogue, file locations and the settings file.
vmq_library(vmq_data_catalog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogTables.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CDfnSeries.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CFileCmn.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CIniRw.cpp
  PUBLIC_LIBS vmq_platform_base vmq_platform_files
  LIBS vmq_data_reader)
