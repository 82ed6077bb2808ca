# cmake -DVERSION_HEADER= -DTEMPLATE= -DOUT= -P WriteChangelog.cmake
# The package's changelog.gz with the version of the build's stamp.
file(STRINGS ${VERSION_HEADER} _line REGEX "ZARNEL_BUILD_VERSION \"")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" VERSION "${_line}")
string(TIMESTAMP DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
get_filename_component(_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${_dir})
get_filename_component(_plain ${OUT} NAME_WLE)
configure_file(${TEMPLATE} ${_dir}/${_plain} @ONLY)
file(REMOVE ${OUT})
execute_process(COMMAND gzip -9n ${_dir}/${_plain} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "gzip failed")
endif()
