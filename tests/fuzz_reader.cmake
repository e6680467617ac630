# libFuzzer targets of the scrambler, the referred data reader and the expressions.
foreach(_vmq_target fuzz_reader_decoder fuzz_reader_line fuzz_reader_branch fuzz_reader_eval)
  vmq_add_fuzzer(${_vmq_target}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/${_vmq_target}.cpp
    LIBS vmq_data_reader
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/${_vmq_target})
endforeach()
