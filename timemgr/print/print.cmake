# Printing of a calendar window (print/):
#   timemgr_print_logic  paper formats, job rules, the reports' geometry and
#                        texts (print/logic/, native too)
#   timemgr_print        the print targets, dialogs, page loop and reports
#                        (print/, Windows only)
file(GLOB print_logic_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/print/logic/*.cpp)
suite_library(timemgr_print_logic SOURCES ${print_logic_sources} LIBS timemgr_items timemgr_views_logic timemgr_settings CVNAPPDB CVNTOOLS suite_common)
suite_test(timemgr_print_logic_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/print/tests/job_test.cpp
           ${CMAKE_CURRENT_SOURCE_DIR}/print/tests/layout_test.cpp
           LIBS timemgr_print_logic)

if(WIN32)
  file(GLOB print_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/print/*_win.cpp)
  suite_library(timemgr_print WINDOWS_ONLY SOURCES ${print_sources}
                LIBS timemgr_print_logic timemgr_items CVNAPPDB CVNDLG CVNTOOLS suite_print suite_common
                     user32 gdi32 kernel32)
endif()

if(WIN32 AND TARGET testsupport)
  set(print_png_dir ${CMAKE_BINARY_DIR}/print)
  suite_test(timemgr_print_program_tests WINDOWS_ONLY SERIAL
             SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/print/tests/print_program_test.cpp
             LIBS testsupport timemgr_items CVNWORLD CVNAPPDB CVNDLG CVNTOOLS suite_common gdi32 user32)
  add_dependencies(timemgr_print_program_tests ZTIME CVNCTL)
  target_compile_definitions(timemgr_print_program_tests PRIVATE PRINT_PNG_DIR="Z:${print_png_dir}")
endif()
