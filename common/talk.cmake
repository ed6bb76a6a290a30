# The macro-talk blocks (talk.cpp) join suite_common; their tests run in
# both trees.
target_sources(suite_common PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/talk.cpp)
suite_test(talk_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/talk_test.cpp LIBS suite_common)
