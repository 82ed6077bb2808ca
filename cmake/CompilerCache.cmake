# A compiler cache given as the launcher (CMAKE_<LANG>_COMPILER_LAUNCHER=ccache,
# as scripts/build.sh does when ccache is installed) is keyed on paths
# relative to the checkout, so a clone in another folder, or a CI job's fresh
# checkout, finds what an earlier build of the same sources compiled. The
# cache stays where ccache keeps it, outside the checkout (CCACHE_DIR moves
# it). Debug information of a hit names the folder of the build that filled
# the cache.
foreach(_lang C CXX)
  set(_launcher "${CMAKE_${_lang}_COMPILER_LAUNCHER}")
  if(_launcher MATCHES "(^|/)ccache$")
    set(CMAKE_${_lang}_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${_launcher})
  endif()
endforeach()

# Qt Test puts each test's build and source folders on its compile line (for
# QFINDTESTDATA, which no test here uses); without them, and with the
# programs a test starts found beside it at run time (tests/support/
# HelperPath.h), no compile line names the checkout or the build folder.
if(TARGET Qt6::Test)
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
endif()
