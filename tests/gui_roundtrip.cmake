# Round trips through the simulated controller with the real dialogs: backup
# into a second controller, the maker setup's file, a write by actuator read
# back over the line. Each whole write takes some 12 s.
if(VMQ_WITH_GUI)
  vmq_add_gtest(test_gui_roundtrip
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_roundtrip/RoundTripTest.cpp
    LIBS vmq_shell vmq_sim vmq_test_support vmq_link Qt6::Test
    LABELS gui
    TIMEOUT 400)
  if(TARGET test_gui_roundtrip AND TARGET vmq_sample_data)
    target_compile_definitions(test_gui_roundtrip PRIVATE VMQ_SAMPLE_PROGRAM_FOLDER="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/")
    add_dependencies(test_gui_roundtrip vmq_sample_data)
  endif()
endif()
