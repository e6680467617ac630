# Test support shared by the unit and GUI tests: the scripted prompt service.
if(VMQ_TESTS)
  find_package(GTest REQUIRED)
  vmq_library(vmq_test_support
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/support/ScriptedPrompt.cpp
    PUBLIC_LIBS vmq_platform_base GTest::gtest)
endif()

vmq_add_gtest(test_support
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/support/ScriptedPromptTest.cpp
  LIBS vmq_test_support
  LABELS unit)
