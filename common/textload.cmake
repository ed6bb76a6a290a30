# The string-table cache (Windows only): suite_textload and its test.
if(WIN32)
  suite_library(suite_textload WINDOWS_ONLY SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/textload.cpp
                LIBS user32 kernel32)
  suite_test(textload_test WINDOWS_ONLY
             SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/textload_test.cpp
                     ${CMAKE_CURRENT_SOURCE_DIR}/tests/textload_test.rc
             LIBS suite_textload)
endif()
