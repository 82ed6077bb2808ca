# The installed suite: one program folder (<prefix>/lib/zarnel) holding every
# program of the suite with its companions (the report viewer "mlq.dll" beside
# print, capture-sim's sample sessions), launchers zarnel-NAME in <prefix>/bin,
# desktop entries and icons. A mark in the program folder tells the programs
# they are installed, so their data go to the user's (or the lab's) data
# folder instead of the read-only program folder.
#
# Every executable defined outside tests/, bench/ and fuzz/ is a program of
# the suite: a new tool is installed, and gets its launcher, without more.
# Installing (and cpack) takes the build as it is; scripts/package.sh builds
# first. Otherwise cpack would rebuild everything, tests included, on one core.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(ZARNEL_PROGRAM_DIR lib/zarnel CACHE STRING "Program folder of an installation, relative to the prefix")
set(ZARNEL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

function(_zarnel_collect_programs dir out)
  set(_found "")
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    if(_type STREQUAL "EXECUTABLE")
      list(APPEND _found ${_t})
    endif()
  endforeach()
  get_property(_subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub ${_subs})
    if(NOT _sub MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench|fuzz)(/|$)")
      _zarnel_collect_programs(${_sub} _more)
      list(APPEND _found ${_more})
    endif()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()
_zarnel_collect_programs(${CMAKE_SOURCE_DIR} ZARNEL_PROGRAMS)
# The viewer stub is no command: report packages are its copies.
set(ZARNEL_LAUNCHED_PROGRAMS ${ZARNEL_PROGRAMS})
list(REMOVE_ITEM ZARNEL_LAUNCHED_PROGRAMS mlq)

# A program's launcher is zarnel-NAME, except the capture service's, which
# the lab knows by its menu entry, "Zarnel - Captura", and the import of
# another installation's tables, a Portuguese command: "zarnel-importar".
set(ZARNEL_LAUNCHER_OF_capture-service zarnel-captura)
set(ZARNEL_LAUNCHER_OF_import-tables zarnel-importar)
function(zarnel_launcher_name program out)
  if(DEFINED ZARNEL_LAUNCHER_OF_${program})
    set(${out} ${ZARNEL_LAUNCHER_OF_${program}} PARENT_SCOPE)
  else()
    set(${out} zarnel-${program} PARENT_SCOPE)
  endif()
endfunction()

foreach(_program ${ZARNEL_PROGRAMS})
  install(TARGETS ${_program} RUNTIME DESTINATION ${ZARNEL_PROGRAM_DIR})
endforeach()
if(TARGET capture-sim)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/tools/capture-sim/sessions
          DESTINATION ${ZARNEL_PROGRAM_DIR}
          FILES_MATCHING PATTERN "*.session")
endif()
install(FILES ${ZARNEL_PACKAGING_DIR}/zarnel-instalado DESTINATION ${ZARNEL_PROGRAM_DIR})

# Launchers: relative links, so the installation works under any prefix and
# each program still finds its companions beside its real file; each with a
# manual page made from its --help.
file(RELATIVE_PATH _to_programs /p/bin /p/${ZARNEL_PROGRAM_DIR})
foreach(_program ${ZARNEL_LAUNCHED_PROGRAMS})
  zarnel_launcher_name(${_program} _launcher)
  install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(REMOVE \"\${_bin}/${_launcher}\")
    file(CREATE_LINK \"${_to_programs}/$<TARGET_FILE_NAME:${_program}>\" \"\${_bin}/${_launcher}\" SYMBOLIC)
    message(STATUS \"Installing: \${_bin}/${_launcher}\")
    set(_man \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/man/man1\")
    file(MAKE_DIRECTORY \"\${_man}\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -DEXE=$<TARGET_FILE:${_program}> -DPROGRAM=${_program}
                            -DLAUNCHER=${_launcher} -DVERSION_HEADER=${ZARNEL_VERSION_DIR}/zarnel_version.h
                            \"-DOUT=\${_man}/${_launcher}.1.gz\"
                            -P ${CMAKE_SOURCE_DIR}/cmake/WriteManPage.cmake
                    RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR \"manual page of ${_launcher} not written\")
    endif()")
endforeach()

# Desktop entries and icons of the windowed programs, named after their launchers.
foreach(_program plix print plixaval capture-service)
  if(TARGET ${_program})
    zarnel_launcher_name(${_program} _entry)
    install(FILES ${ZARNEL_PACKAGING_DIR}/${_entry}.desktop DESTINATION share/applications)
    install(FILES ${ZARNEL_PACKAGING_DIR}/icons/${_entry}.svg
            DESTINATION share/icons/hicolor/scalable/apps)
    foreach(_size 48 256)
      install(FILES ${ZARNEL_PACKAGING_DIR}/icons/${_entry}-${_size}.png
              DESTINATION share/icons/hicolor/${_size}x${_size}/apps RENAME ${_entry}.png)
    endforeach()
  endif()
endforeach()
# What a lab must know before the capture service can open the serial port.
if(TARGET capture-service)
  install(FILES ${ZARNEL_PACKAGING_DIR}/README.Debian DESTINATION share/doc/zarnel)
endif()

# Debian's documentation files: the copyright and a changelog carrying the
# version of this build (compressed as policy asks: gzip -9n).
install(FILES ${ZARNEL_PACKAGING_DIR}/copyright DESTINATION share/doc/zarnel)
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\" -DVERSION_HEADER=${ZARNEL_VERSION_DIR}/zarnel_version.h
                          -DTEMPLATE=${ZARNEL_PACKAGING_DIR}/changelog.in
                          \"-DOUT=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/doc/zarnel/changelog.gz\"
                          -P ${CMAKE_SOURCE_DIR}/cmake/WriteChangelog.cmake
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR \"changelog not written\")
  endif()")

include(${CMAKE_SOURCE_DIR}/cmake/Package.cmake)
