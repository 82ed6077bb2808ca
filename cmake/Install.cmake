# `cmake --install` lays out a runnable suite in one program folder
# (<prefix>/bin): the programs, the capture service stand-in with its sample
# sessions, the report viewer "mlq.dll" and the "relatorios" folder beside
# print, and the command-line tool sprint-profile. The store is created there on first start (or in ZARNEL_HOME).
# Programs are installed when this build has them.
set(ZARNEL_INSTALL_DIR bin CACHE STRING "Program folder of an installation, relative to the prefix")

foreach(_program plix print plixaval capture-sim fixture-gen mlq sprint-profile)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION ${ZARNEL_INSTALL_DIR})
  endif()
endforeach()
if(TARGET capture-sim)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/tools/capture-sim/sessions
          DESTINATION ${ZARNEL_INSTALL_DIR}
          FILES_MATCHING PATTERN "*.session")
endif()
if(TARGET print)
  # Where print writes its report packages.
  install(DIRECTORY DESTINATION ${ZARNEL_INSTALL_DIR}/relatorios)
endif()
