# The suite message records and carrier (suitemsg.cpp) join suite_common.
# The carrier tests make frames of suite classes, which every broadcast of
# another test would find: they run alone.
target_sources(suite_common PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/suitemsg.cpp)
if(WIN32)
  target_link_libraries(suite_common PUBLIC user32)
endif()
suite_test(suitemsg_tests SERIAL SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/suitemsg_test.cpp LIBS suite_common)
