# Runs one benchmark at a tiny size: cmake -DCMD=<program|args...> -P smoke.cmake
# It passes when the program ends with 0 and printed at least one figure.
string(REPLACE "|" ";" CMD "${CMD}")
execute_process(COMMAND ${CMD} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the benchmark ended with ${status}")
endif()
if(NOT out MATCHES "[0-9]")
  message(FATAL_ERROR "the benchmark printed no figures")
endif()
