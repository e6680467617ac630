# vmq-link: runs one request group against a port.
add_executable(vmq-link ${CMAKE_CURRENT_LIST_DIR}/linktool/main.cpp)
target_link_libraries(vmq-link PRIVATE vmq_link)
