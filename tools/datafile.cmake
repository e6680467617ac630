# vmq-datafile: scrambles, unscrambles and inspects the referred data files and
# the backup files. Every command group's source in tools/datafile/ is built in.
file(GLOB _vmq_datafile_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/datafile/*.cpp)
add_executable(vmq-datafile ${_vmq_datafile_sources})
target_link_libraries(vmq-datafile PRIVATE vmq_data_reader vmq_data_backup vmq_platform_codec
                      vmq_platform_files)
