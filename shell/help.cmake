# The Help page (version, SV number reading, update of the referred data set)
# and the backup dialog that the Function page opens.
if(TARGET vmq_shell)
  target_sources(vmq_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CPageHelp.cpp)
  target_link_libraries(vmq_shell PUBLIC vmq_operations_backup vmq_data_version)
endif()
