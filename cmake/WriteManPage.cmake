# cmake -DEXE= -DPROGRAM= -DLAUNCHER= -DVERSION_HEADER= -DOUT=.../LAUNCHER.1.gz -P WriteManPage.cmake
# A launcher's manual page, made from the program's own --help, so the two
# never disagree. The summary is the help's first paragraph up to its first
# ':' or '.'.
execute_process(COMMAND ${EXE} --help OUTPUT_VARIABLE _help RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR _help STREQUAL "")
  message(FATAL_ERROR "${EXE} --help failed")
endif()
file(STRINGS ${VERSION_HEADER} _line REGEX "ZARNEL_BUILD_VERSION \"")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" _version "${_line}")
string(REPLACE "Uso: ${PROGRAM}" "Uso: ${LAUNCHER}" _help "${_help}")

# First paragraph after the usage line.
string(REGEX REPLACE "^[^\n]*\n\n" "" _rest "${_help}")
string(REGEX REPLACE "\n\n.*" "" _para "${_rest}")
string(REPLACE "\n" " " _para "${_para}")
string(REGEX REPLACE "[:.].*" "" _summary "${_para}")

# roff: backslashes and line-leading dots or quotes are literal text.
string(REPLACE "\\" "\\e" _body "${_help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" _body "${_body}")
string(REPLACE "-" "\\-" _body "${_body}")
string(REPLACE "-" "\\-" _summary "${_summary}")
string(TOUPPER "${LAUNCHER}" _title)
file(WRITE ${OUT}.tmp
".TH ${_title} 1 \"\" \"Zarnel ${_version}\" \"Zarnel\"\n"
".SH NOME\n"
"${LAUNCHER} \\- ${_summary}\n"
".SH DESCRIÇÃO\n"
".nf\n"
"${_body}"
".fi\n")
get_filename_component(_dir ${OUT} DIRECTORY)
get_filename_component(_plain ${OUT} NAME_WLE)
file(RENAME ${OUT}.tmp ${_dir}/${_plain})
file(REMOVE ${OUT})
execute_process(COMMAND gzip -9n ${_dir}/${_plain} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "gzip failed")
endif()
