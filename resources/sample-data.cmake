# The demonstration referred data set (invented data, see sample-data/README.md):
# each readable source sample-data/src/<code>_<family>/{para,step}-SV<n>.txt is
# scrambled at build time into System/Data/<code>_<family>/ beside the program,
# as <family>_para(<code>_SV<n>).vmp or <family>_step(<code>_SV<n>).vms.
# The fuzz build runs neither the program nor the tests: no data set there.
if(NOT VMQ_FUZZ)
  file(GLOB _vmq_sample_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sample-data/src/*/*.txt)
  list(SORT _vmq_sample_sources)
  set(_vmq_sample_script ${CMAKE_CURRENT_LIST_DIR}/sample-data/MakeReferredText.cmake)
  set(_vmq_sample_work ${CMAKE_CURRENT_BINARY_DIR}/sample-data)
  set(VMQ_SAMPLE_DATA_FILES "")
  foreach(source IN LISTS _vmq_sample_sources)
    get_filename_component(folder ${source} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    get_filename_component(name ${source} NAME_WE)
    if(NOT folder MATCHES "^([^_]+)_(.+)$")
      message(FATAL_ERROR "sample data: ${folder} is not <code>_<family>")
    endif()
    set(code ${CMAKE_MATCH_1})
    set(family ${CMAKE_MATCH_2})
    if(name MATCHES "^para-SV([0-9]+)$")
      set(file "${family}_para(${code}_SV${CMAKE_MATCH_1}).vmp")
    elseif(name MATCHES "^step-SV([0-9]+)$")
      set(file "${family}_step(${code}_SV${CMAKE_MATCH_1}).vms")
    else()
      message(FATAL_ERROR "sample data: ${source} is not para-SV<n>.txt or step-SV<n>.txt")
    endif()
    set(text ${_vmq_sample_work}/${folder}/${name}.txt)
    set(out ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/System/Data/${folder}/${file})
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_vmq_sample_work}/${folder}
              ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/System/Data/${folder}
      COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${text} -P ${_vmq_sample_script}
      COMMAND vmq-datafile encode ${text} ${out}
      DEPENDS ${source} ${_vmq_sample_script} vmq-datafile
      COMMENT "Scrambling the demonstration data ${folder}/${file}"
      VERBATIM)
    list(APPEND VMQ_SAMPLE_DATA_FILES ${out})
  endforeach()
  add_custom_target(vmq_sample_data ALL DEPENDS ${VMQ_SAMPLE_DATA_FILES})
endif()
