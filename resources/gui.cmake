# Window resources: dialog templates (dialogs/<template id>.ui, form class
# Dialog<template id>, each control carrying its numeric id in the dynamic
# property "ctrlId"), the alert bitmap and the application icon. Every
# template dropped into dialogs/ is compiled in: the template table and the
# resource file are generated from the folder's contents.
if(VMQ_WITH_GUI)
  file(GLOB VMQ_GUI_TEMPLATES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dialogs/*.ui)
  file(GLOB VMQ_GUI_PICTURES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/bitmaps/*.bmp
       ${CMAKE_CURRENT_LIST_DIR}/icons/*.png)
  list(SORT VMQ_GUI_TEMPLATES)
  list(SORT VMQ_GUI_PICTURES)

  qt6_wrap_ui(VMQ_GUI_UI_HEADERS ${VMQ_GUI_TEMPLATES})
  set(includes "")
  set(rows "")
  foreach(f IN LISTS VMQ_GUI_TEMPLATES)
    get_filename_component(id ${f} NAME_WE)
    string(APPEND includes "#include \"ui_${id}.h\"\n")
    string(APPEND rows "    {${id}, [](QWidget* form) { Ui::Dialog${id} ui; ui.setupUi(form); }},\n")
  endforeach()
  set(VMQ_GUI_TABLE ${CMAKE_CURRENT_BINARY_DIR}/DialogTemplates.cpp)
  file(CONFIGURE OUTPUT ${VMQ_GUI_TABLE} CONTENT
"// Generated from resources/dialogs/*.ui. Do not edit.
#include \"platform/DialogTemplates.h\"
${includes}
bool SetupDialogTemplate(int templateId, QWidget* form) {
  static const struct { int id; void (*setup)(QWidget*); } kTemplates[] = {
${rows}  };
  for (const auto& t : kTemplates) {
    if (t.id == templateId) {
      t.setup(form);
      return true;
    }
  }
  return false;
}
" @ONLY)

  set(body "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
  foreach(f IN LISTS VMQ_GUI_PICTURES)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_LIST_DIR} ${f})
    string(APPEND body "  <file alias=\"${rel}\">${f}</file>\n")
  endforeach()
  string(APPEND body "</qresource>\n</RCC>\n")
  set(VMQ_GUI_QRC ${CMAKE_CURRENT_BINARY_DIR}/gui.qrc)
  file(CONFIGURE OUTPUT ${VMQ_GUI_QRC} CONTENT "${body}" @ONLY)
  qt6_add_resources(VMQ_GUI_QRC_CPP ${VMQ_GUI_QRC} OPTIONS -name gui)

  add_library(vmq_gui_resources STATIC ${VMQ_GUI_TABLE} ${VMQ_GUI_UI_HEADERS} ${VMQ_GUI_QRC_CPP})
  target_include_directories(vmq_gui_resources PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(vmq_gui_resources PUBLIC Qt6::Widgets)
  set_source_files_properties(${VMQ_GUI_QRC_CPP} PROPERTIES OBJECT_DEPENDS "${VMQ_GUI_PICTURES}")
endif()
