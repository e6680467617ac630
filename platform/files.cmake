# Qt-free file services: whole-file replacement, private-profile files, the folder
# search, in-memory combo lists.
vmq_library(vmq_platform_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileReplacer.cpp
          ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FileFind.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PlainComboList.cpp)
