# cmake -DBUILD_DIR= -P BuildPackage.cmake
# Makes the Debian package of the build, as `cmake --build build --target
# package` does, into BUILD_DIR/package (emptied first).
file(REMOVE_RECURSE ${BUILD_DIR}/package)
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cpack failed (${_rc})")
endif()
file(GLOB _debs ${BUILD_DIR}/package/zarnel_*.deb)
list(LENGTH _debs _n)
if(NOT _n EQUAL 1)
  message(FATAL_ERROR "expected one package, found: ${_debs}")
endif()
