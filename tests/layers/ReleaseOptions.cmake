# Checks cmake/ReleaseOptions.cmake: a release build has no debug console,
# whatever else is asked, and every other build has it unless told not to.
# Run: cmake -DMODULE=<cmake/ReleaseOptions.cmake> -P ReleaseOptions.cmake
cmake_minimum_required(VERSION 3.25)
if(PROBE)
  include(${MODULE})
  message("release=${HOLMFAST_RELEASE} console=${HOLMFAST_DEBUG_CONSOLE}")
  return()
endif()

# Each case: the settings of a configure, then what it must give.
set(cases
  "-DCMAKE_BUILD_TYPE=Release|release=ON console=OFF"
  "-DCMAKE_BUILD_TYPE=MinSizeRel|release=ON console=OFF"
  "-DCMAKE_BUILD_TYPE=RelWithDebInfo|release=OFF console=ON"
  "-DCMAKE_BUILD_TYPE=Debug|release=OFF console=ON"
  "-DCMAKE_BUILD_TYPE=Release -DHOLMFAST_DEBUG_CONSOLE=ON|release=ON console=OFF"
  "-DCMAKE_BUILD_TYPE=Debug -DHOLMFAST_RELEASE=ON -DHOLMFAST_DEBUG_CONSOLE=ON|release=ON console=OFF"
  "-DCMAKE_BUILD_TYPE=Debug -DHOLMFAST_DEBUG_CONSOLE=OFF|release=OFF console=OFF"
  "-DCMAKE_BUILD_TYPE=Release -DHOLMFAST_RELEASE=OFF|release=OFF console=ON")
set(failures "")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 settings)
  list(GET parts 1 expected)
  separate_arguments(words UNIX_COMMAND "${settings}")
  execute_process(COMMAND ${CMAKE_COMMAND} ${words} -DPROBE=ON -DMODULE=${MODULE} -P ${CMAKE_CURRENT_LIST_FILE}
                  ERROR_VARIABLE got ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT got STREQUAL expected)
    string(APPEND failures "  ${settings}: ${got}, not ${expected}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "the release options give:\n${failures}")
endif()
