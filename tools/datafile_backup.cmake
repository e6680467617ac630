# The backup commands of vmq-datafile (tools/datafile/BackupCommands.cpp).
target_link_libraries(vmq-datafile PRIVATE vmq_data_backup vmq_platform_codec)
