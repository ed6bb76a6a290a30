# The printing services (Windows only): suite_print.
if(WIN32)
  suite_library(suite_print WINDOWS_ONLY SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/printing.cpp
                LIBS CVNTOOLS user32 gdi32 kernel32)
endif()
