# The maker setup behind the access code: the encoder-clear option and backup
# files made from the referred data. The main window opens it.
if(TARGET vmq_shell)
  target_sources(vmq_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CDlgPwd.cpp ${CMAKE_CURRENT_LIST_DIR}/CDlgDtl.cpp)
  target_link_libraries(vmq_shell PUBLIC vmq_data_backup vmq_data_catalog)
endif()
