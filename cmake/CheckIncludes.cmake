# A library's folder is private to it: no file outside platform/<name>/
# includes a header from platform/<name>/; the others use the library's
# headers directly under platform/. Run as a test:
#   cmake -DROOT=<source folder> -P cmake/CheckIncludes.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
# The source folders: every top-level folder but the build trees.
file(GLOB folders RELATIVE ${ROOT} LIST_DIRECTORIES true ${ROOT}/*)
list(FILTER folders EXCLUDE REGEX "^(build.*|\\..*)$")
set(sources "")
foreach(d IN LISTS folders)
  if(IS_DIRECTORY ${ROOT}/${d})
    file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${d}/*.h ${ROOT}/${d}/*.hpp ${ROOT}/${d}/*.c
         ${ROOT}/${d}/*.cpp ${ROOT}/${d}/*.rc)
    list(APPEND sources ${found})
  endif()
endforeach()
set(faults "")
foreach(f IN LISTS sources)
  file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/[A-Za-z0-9_]+/")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "platform/[A-Za-z0-9_]+/" folder "${line}")
    string(FIND "${f}" "${folder}" at)
    if(NOT at EQUAL 0)
      string(STRIP "${line}" line)
      string(APPEND faults "  ${f}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Headers private to another library are included:\n${faults}")
endif()
message(STATUS "No file includes another library's private headers (${ROOT}).")
