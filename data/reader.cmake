# Block scrambler, expression evaluators, value converters and the referred data reader.
vmq_library(vmq_data_reader
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CCode.cpp
)
