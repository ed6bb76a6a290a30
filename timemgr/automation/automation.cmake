# The time manager's automation (included by timemgr/CMakeLists.txt):
#   timemgr_automation_logic  execute-string commands, macro functions, the
#                             work queue of the DDE callback (automation/logic/)
#   the DDE service, macro server and execute runner (automation/*.cpp) are
#   built into timemgr_views in the Windows tree, since they drive the frame.
file(GLOB automation_logic_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/automation/logic/*.cpp)
suite_library(timemgr_automation_logic SOURCES ${automation_logic_sources} LIBS timemgr_items suite_common)
suite_test(timemgr_automation_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/automation/tests/execute_test.cpp
           ${CMAKE_CURRENT_SOURCE_DIR}/automation/tests/macrocall_test.cpp
           ${CMAKE_CURRENT_SOURCE_DIR}/automation/tests/docking_test.cpp
           ${CMAKE_CURRENT_SOURCE_DIR}/automation/tests/itemcalls_test.cpp
           LIBS timemgr_automation_logic)
file(GLOB timemgr_automation_win_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/automation/*.cpp)

# ZTIME.EXE driven over DDE by DDECLIENT.EXE from another process.
if(WIN32 AND TARGET testsupport AND "tools" IN_LIST SUITE_BUILT_MODULES)
  suite_test(timemgr_service_program_tests WINDOWS_ONLY SERIAL
             SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/automation/tests/service_program_win_test.cpp
             LIBS testsupport CVNAPPDB CVNTOOLS CVNWORLD CVNDOCK suite_common user32)
  add_dependencies(timemgr_service_program_tests ZTIME CVNCTL DDECLIENT CONTACTSTANDIN)
endif()
