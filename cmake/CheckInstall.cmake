# cmake -DBUILD_DIR= -DPREFIX= -DEXPECT="plix;capture-sim;..." -P CheckInstall.cmake
# Installs the build into PREFIX and checks that the program folder holds the
# expected programs, runnable, and that a tool installed there works on a
# store of its own folder.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE _rc OUTPUT_QUIET)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${_rc})")
endif()
set(_dir ${PREFIX}/bin)
foreach(_f ${EXPECT})
  if(NOT EXISTS ${_dir}/${_f} OR IS_DIRECTORY ${_dir}/${_f})
    message(FATAL_ERROR "not installed: ${_f}")
  endif()
  execute_process(COMMAND test -x ${_dir}/${_f} RESULT_VARIABLE _x)
  if(NOT _x EQUAL 0)
    message(FATAL_ERROR "not executable: ${_f}")
  endif()
endforeach()
foreach(_d ${EXPECT_DIRS})
  if(NOT IS_DIRECTORY ${_dir}/${_d})
    message(FATAL_ERROR "folder not installed: ${_d}")
  endif()
endforeach()
# The installed fixture generator fills a store in its own folder.
if(EXISTS ${_dir}/fixture-gen)
  set(ENV{ZARNEL_HOME} "")
  execute_process(COMMAND ${_dir}/fixture-gen -n 3 RESULT_VARIABLE _rc OUTPUT_QUIET)
  if(NOT _rc EQUAL 0 OR NOT EXISTS ${_dir}/zarnel.db)
    message(FATAL_ERROR "the installed fixture-gen did not fill ${_dir}/zarnel.db")
  endif()
endif()
# The installed service stand-in reads its sample sessions.
if(EXISTS ${_dir}/capture-sim)
  execute_process(COMMAND ${_dir}/capture-sim --dry-run ${_dir}/sessions/demo.session
                  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the installed capture-sim did not read its demo session")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
