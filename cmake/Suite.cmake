# Build helpers shared by every module.
#
#   suite_library(NAME [SHARED] [WINDOWS_ONLY] [DEF file.def | DEF_FRAGMENTS dir]
#                 SOURCES ... [LIBS ...] [INCLUDES ...])
#   suite_program(NAME [WINDOWS_ONLY] [GUI] SOURCES ... [LIBS ...])
#   suite_test(NAME [WINDOWS_ONLY] [SERIAL] SOURCES ... [LIBS ...] [LOCKS ...])
#
# SERIAL: the test runs alone. A Windows-only test needs no more than a
# desktop of its own, which every Windows test has (scripts/wine.sh runs each
# in a Wine prefix of its own), so there it runs beside the others; a test
# of both trees is serial in both.
#
# In the windows tree every executable and DLL lands in ${SUITE_PROGRAM_DIR}
# (build/win/bin): programs find their siblings and libraries there.

set(SUITE_PROGRAM_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SUITE_PROGRAM_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(SUITE_ROOT ${CMAKE_SOURCE_DIR})

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(WIN32)
  # Static runtime: the programs need no DLLs beyond Windows' own.
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(SUITE_SANITIZE "-fsanitize=address,undefined" CACHE STRING "Sanitizers of the native tree")
  if(SUITE_SANITIZE)
    add_compile_options(${SUITE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(${SUITE_SANITIZE})
  endif()
endif()

include_directories(${CMAKE_SOURCE_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/TestCosts.cmake)

macro(suite_setup_googletest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(t gtest gtest_main gmock gmock_main)
    if(TARGET ${t})
      target_compile_options(${t} PRIVATE -w)
    endif()
  endforeach()
endmacro()

# The Wine prefix of the tests: a setup test makes it (the template of the
# prefixes each test runs in), a cleanup test stops their wineservers, and
# every Windows test requires the fixture.
macro(suite_setup_wine_fixture)
  set(SUITE_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-test)
  add_test(NAME wine.start
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine.sh ${SUITE_WINEPREFIX} start)
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)
  add_test(NAME wine.stop
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine.sh ${SUITE_WINEPREFIX} stop)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
endmacro()

# Builds NAME.def for a DLL from the fragments in DIR (each fragment lists
# export lines, one name a line), so that each module of a library keeps its
# own exports beside its code.
function(suite_def_from_fragments out libname dir)
  file(GLOB parts CONFIGURE_DEPENDS ${dir}/*.def)
  list(SORT parts)
  set(content "LIBRARY ${libname}\nEXPORTS\n")
  foreach(p IN LISTS parts)
    file(READ ${p} c)
    string(APPEND content "${c}\n")
  endforeach()
  file(WRITE ${out}.tmp "${content}")
  file(COPY_FILE ${out}.tmp ${out} ONLY_IF_DIFFERENT)
endfunction()

function(suite_library name)
  cmake_parse_arguments(A "SHARED;WINDOWS_ONLY" "DEF;DEF_FRAGMENTS" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(A_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  if(A_SHARED AND WIN32)
    add_library(${name} SHARED ${A_SOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".DLL")
    if(A_DEF)
      target_sources(${name} PRIVATE ${A_DEF})
    elseif(A_DEF_FRAGMENTS)
      suite_def_from_fragments(${CMAKE_CURRENT_BINARY_DIR}/${name}.def ${name} ${A_DEF_FRAGMENTS})
      target_sources(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
    endif()
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
  if(A_INCLUDES)
    target_include_directories(${name} PUBLIC ${A_INCLUDES})
  endif()
endfunction()

function(suite_program name)
  cmake_parse_arguments(A "WINDOWS_ONLY;GUI" "" "SOURCES;LIBS" ${ARGN})
  if(A_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  if(WIN32)
    set_target_properties(${name} PROPERTIES SUFFIX ".EXE")
  endif()
  if(A_GUI AND WIN32)
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
endfunction()

function(suite_test name)
  cmake_parse_arguments(A "WINDOWS_ONLY;SERIAL" "TIMEOUT" "SOURCES;LIBS;LOCKS" ${ARGN})
  if(A_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} gmock gtest_main)
  if(WIN32)
    add_test(NAME ${name}
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine.sh ${SUITE_WINEPREFIX} test
                     $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/test-results/${name}.xml)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  else()
    add_test(NAME ${name}
             COMMAND ${name} --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${name}.xml)
  endif()
  # Under Wine, side by side with the other tests, a test may take twice
  # the time it takes alone.
  set(timeout 300)
  if(WIN32)
    set(timeout 600)
  endif()
  if(A_TIMEOUT)
    set(timeout ${A_TIMEOUT})
  endif()
  list(FIND SUITE_TEST_COSTS ${name} at)
  if(at GREATER -1)
    math(EXPR at "${at} + 1")
    list(GET SUITE_TEST_COSTS ${at} cost)
    set_tests_properties(${name} PROPERTIES COST ${cost})
  endif()
  if(WIN32)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS windows)
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS native)
  endif()
  if(A_SERIAL AND NOT (WIN32 AND A_WINDOWS_ONLY))
    set_tests_properties(${name} PROPERTIES RUN_SERIAL ON)
  endif()
  # A Windows test that starts the suite's programs (named so) or makes
  # frames of the suite (SERIAL) runs several processes at once: it counts
  # as two jobs, so that a loaded machine does not outrun its waits for the
  # programs' windows.
  if(WIN32 AND (A_SERIAL OR name MATCHES "program"))
    set_tests_properties(${name} PROPERTIES PROCESSORS 2)
  endif()
  # Tests that put files where others look (drivers or filters in the
  # shared program folder) hold a lock of that name while they run.
  if(A_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${A_LOCKS}")
  endif()
endfunction()
