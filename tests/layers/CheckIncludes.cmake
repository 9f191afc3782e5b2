# Checks every #include "folder/..." under SRC (and APPS, when given) against
# MAP, the file the build writes beside itself: one line
# "folder=allowed,folders" per library or program. A folder may be nested
# (engine/core, engine/platform/sdl, apps/player): a file belongs to the
# longest folder of the map that holds it, and an include names the longest
# folder of the map that its path starts with.
# Run: cmake -DSRC=<src dir> [-DAPPS=<apps dir>] -DMAP=<build>/layers.map -P CheckIncludes.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${MAP}" lines)
foreach(line ${lines})
  string(REPLACE "=" ";" parts "${line}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  set(allowed_${folder} ${allowed})
  list(APPEND folders ${folder})
endforeach()

# The longest folder of the map that `path` (a/b/c/File.h) lies in, or "".
function(owner_of path out)
  get_filename_component(dir "${path}" DIRECTORY)
  while(dir)
    if(dir IN_LIST folders)
      set(${out} "${dir}" PARENT_SCOPE)
      return()
    endif()
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(faults 0)
set(roots "${SRC}")
if(APPS)
  list(APPEND roots "${APPS}")
endif()
foreach(root ${roots})
  file(GLOB_RECURSE files "${root}/*.h" "${root}/*.cpp")
  get_filename_component(root_name "${root}" NAME)
  foreach(path ${files})
    file(RELATIVE_PATH shown "${root}" "${path}")
    if(root STREQUAL "${APPS}")
      set(shown "${root_name}/${shown}")
    endif()
    owner_of("${shown}" folder)
    if(NOT folder)
      continue()  # not a folder of the map, like the tests' wrong-edge fixture root
    endif()
    file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[A-Za-z_]+/")
    foreach(include ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]*)\".*" "\\1" header "${include}")
      owner_of("${header}" used)
      if(NOT used)
        continue()  # a library's own subfolder, like lua/pb, or a program's own
      endif()
      if(NOT used IN_LIST allowed_${folder})
        list(JOIN allowed_${folder} ", " allowed_text)
        message("${shown} includes ${header}, but ${folder} may use only: ${allowed_text}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) cross the map of allowed edges (CMakeLists.txt, holmfast_layer USES)")
endif()
