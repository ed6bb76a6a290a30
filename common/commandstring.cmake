# The execute-string grammar (commandstring.cpp) joins suite_common.
target_sources(suite_common PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/commandstring.cpp)
