# cmake -DSOURCE_DIR= -DOUT_DIR= -DGIT= -DVERSION=major.minor.patch -P WriteVersion.cmake
# Writes the version stamp source and header; files whose text is unchanged
# are left alone so nothing is rebuilt for nothing.
set(_build 0)
if(GIT)
  execute_process(COMMAND ${GIT} rev-list --count HEAD
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE _count OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _rc ERROR_QUIET)
  if(_rc EQUAL 0 AND _count MATCHES "^[0-9]+$")
    set(_build ${_count})
  endif()
endif()
set(ZARNEL_VERSION_FULL "${VERSION}.${_build}")
configure_file(${SOURCE_DIR}/cmake/version_stamp.cpp.in ${OUT_DIR}/version_stamp.cpp @ONLY)
configure_file(${SOURCE_DIR}/cmake/zarnel_version.h.in ${OUT_DIR}/zarnel_version.h @ONLY)
