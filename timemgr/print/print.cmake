# Printing of a calendar window (print/):
#   timemgr_print_logic  paper formats, job rules, the reports' geometry and
#                        texts (print/logic/, native too)
#   timemgr_print        the print targets, dialogs, page loop and reports
#                        (print/, Windows only)
file(GLOB print_logic_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/print/logic/*.cpp)
suite_library(timemgr_print_logic SOURCES ${print_logic_sources} LIBS timemgr_settings CVNTOOLS suite_common)
suite_test(timemgr_print_logic_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/print/tests/job_test.cpp
           ${CMAKE_CURRENT_SOURCE_DIR}/print/tests/layout_test.cpp
           LIBS timemgr_print_logic)
