# Controller link tests; the ThreadSanitizer build runs every test labelled link.
vmq_add_gtest(test_link_tables
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/link/CommandTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/EepromMapTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/OwedRepliesTest.cpp
  LIBS vmq_link
  LABELS link unit)

vmq_add_gtest(test_link_platform
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/link/PlatformCoreTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/RxdThreadTest.cpp
  LIBS vmq_link vmq_sim
  LABELS link unit)

vmq_add_gtest(test_link_modbus
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/link/ModbusSimTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/ModbusHandOverTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/ModbusLostRepliesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/ModbusPaceTest.cpp
  LIBS vmq_link vmq_sim
  LABELS link integration
  TIMEOUT 120)

vmq_add_gtest(test_sim_tool
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/link/SimToolTest.cpp
  LIBS vmq_sim
  LABELS link unit)
if(TARGET test_sim_tool)
  target_compile_definitions(test_sim_tool PRIVATE VMQ_SIM_PROGRAM="$<TARGET_FILE:vmq-sim>")
  add_dependencies(test_sim_tool vmq-sim)
endif()

vmq_add_gtest(test_link_tool
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/link/LinkToolTest.cpp
  LIBS vmq_sim
  LABELS link integration)
if(TARGET test_link_tool)
  target_compile_definitions(test_link_tool PRIVATE VMQ_LINK_PROGRAM="$<TARGET_FILE:vmq-link>")
  add_dependencies(test_link_tool vmq-link)
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(VMQ_LIBMODBUS REQUIRED IMPORTED_TARGET libmodbus)
vmq_add_gtest(test_link_libmodbus
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/link/LibmodbusPeerTest.cpp
  LIBS vmq_link PkgConfig::VMQ_LIBMODBUS
  LABELS link integration
  TIMEOUT 120)
