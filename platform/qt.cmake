# The window layer: the dialog base over QDialog, key filtering, prompts,
# combo lists, the registered-message dispatcher, mapped bitmaps and the
# single-instance lock.
if(VMQ_WITH_GUI)
  vmq_library(vmq_platform_qt
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/DialogBase.cpp
      ${CMAKE_CURRENT_LIST_DIR}/KeyRouter.cpp
      ${CMAKE_CURRENT_LIST_DIR}/LoginSession.cpp
      ${CMAKE_CURRENT_LIST_DIR}/MappedBitmap.cpp
      ${CMAKE_CURRENT_LIST_DIR}/ProgramName.cpp
      ${CMAKE_CURRENT_LIST_DIR}/QtApplication.cpp
      ${CMAKE_CURRENT_LIST_DIR}/QtComboList.cpp
      ${CMAKE_CURRENT_LIST_DIR}/QtMessageDispatcher.cpp
      ${CMAKE_CURRENT_LIST_DIR}/QtPrompt.cpp
      ${CMAKE_CURRENT_LIST_DIR}/QtResources.cpp
      ${CMAKE_CURRENT_LIST_DIR}/SingleInstanceLock.cpp
    PUBLIC_LIBS vmq_platform_base vmq_platform_core vmq_platform_codec vmq_gui_resources Qt6::Widgets)
  vmq_qt_target(vmq_platform_qt)
endif()
