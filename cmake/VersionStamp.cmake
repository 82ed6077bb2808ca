# Every executable carries a version stamp that tqlvfileversion reads back
# from the file. The build number is the count of commits, when git knows it.
# The stamp is written again at every build (only when it changed, so nothing
# is rebuilt for nothing): a commit after CMake ran still counts.
set(ZARNEL_VERSION_DIR ${CMAKE_BINARY_DIR}/version)
find_package(Git QUIET)
set(_zarnel_version_cmd ${CMAKE_COMMAND}
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DOUT_DIR=${ZARNEL_VERSION_DIR}
    -DGIT=${GIT_EXECUTABLE}
    -DVERSION=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
    -P ${CMAKE_SOURCE_DIR}/cmake/WriteVersion.cmake)
execute_process(COMMAND ${_zarnel_version_cmd})
add_custom_target(zarnel_version ALL
  COMMAND ${_zarnel_version_cmd}
  BYPRODUCTS ${ZARNEL_VERSION_DIR}/version_stamp.cpp ${ZARNEL_VERSION_DIR}/zarnel_version.h
  VERBATIM)

# The value when CMake ran, for what only needs a version (not the stamp).
file(STRINGS ${ZARNEL_VERSION_DIR}/zarnel_version.h _zarnel_line REGEX "ZARNEL_BUILD_VERSION \"")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" ZARNEL_VERSION_FULL "${_zarnel_line}")

# zarnel_stamp_version(target): links a small object holding the stamp and
# lets the target include zarnel_version.h (ZARNEL_BUILD_VERSION).
function(zarnel_stamp_version target)
  target_sources(${target} PRIVATE ${ZARNEL_VERSION_DIR}/version_stamp.cpp)
  target_include_directories(${target} PRIVATE ${ZARNEL_VERSION_DIR})
  add_dependencies(${target} zarnel_version)
endfunction()

# zarnel_version_header(target): only zarnel_version.h, for programs that
# print their version but carry no stamp (the viewer stub is copied into
# every report package).
function(zarnel_version_header target)
  target_include_directories(${target} PRIVATE ${ZARNEL_VERSION_DIR})
  add_dependencies(${target} zarnel_version)
endfunction()
