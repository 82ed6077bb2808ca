# Every executable carries a version stamp that tqlvfileversion reads back
# from the file. The build number is the count of commits, when git knows it.
set(ZARNEL_VERSION_BUILD 0)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE _zarnel_count OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _zarnel_rc ERROR_QUIET)
  if(_zarnel_rc EQUAL 0 AND _zarnel_count MATCHES "^[0-9]+$")
    set(ZARNEL_VERSION_BUILD ${_zarnel_count})
  endif()
endif()
set(ZARNEL_VERSION_FULL
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${ZARNEL_VERSION_BUILD}")

# zarnel_stamp_version(target): links a small object holding the stamp.
function(zarnel_stamp_version target)
  set(_src ${CMAKE_BINARY_DIR}/version_stamp_${target}.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version_stamp.cpp.in ${_src} @ONLY)
  target_sources(${target} PRIVATE ${_src})
endfunction()
