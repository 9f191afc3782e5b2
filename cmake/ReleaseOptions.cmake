# Whether the client carries the in-game debug console. HOLMFAST_RELEASE
# builds the client a team ships: without the console, however
# HOLMFAST_DEBUG_CONSOLE is set. It is on by default when the build type is
# Release or MinSizeRel. Outside a release HOLMFAST_DEBUG_CONSOLE (default
# ON) decides. tests/layers/ReleaseOptions.cmake checks these rules.
include(CMakeDependentOption)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  set(holmfast_release_default ON)
else()
  set(holmfast_release_default OFF)
endif()
option(HOLMFAST_RELEASE "Build the client a team ships: without the debug console" ${holmfast_release_default})
cmake_dependent_option(HOLMFAST_DEBUG_CONSOLE "Build the in-game debug console into the client" ON
  "NOT HOLMFAST_RELEASE" OFF)
