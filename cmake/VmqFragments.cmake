# Each layer folder is shared by several modules. Every module keeps its own
# targets in a fragment of its own (<folder>/<module>.cmake); the folder's
# CMakeLists.txt only includes them, in name order.
macro(vmq_include_fragments)
  file(GLOB _vmq_fragments CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cmake")
  list(SORT _vmq_fragments)
  foreach(_vmq_fragment IN LISTS _vmq_fragments)
    include(${_vmq_fragment})
  endforeach()
endmacro()
