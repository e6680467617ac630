# Block scrambler, expression evaluators, value converters and the referred data reader.
vmq_library(vmq_data_reader
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CCode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MbText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CEvalExp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CBrunchAnal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ValueConverters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CBparamRw.cpp
)
