# cmake -DFILE=<executable> -P CheckNoWidgets.cmake
# Fails when the executable needs Qt's widget or GUI library at run time.
execute_process(COMMAND readelf -d ${FILE} OUTPUT_VARIABLE _dyn RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${FILE}")
endif()
if(_dyn MATCHES "libQt6(Widgets|Gui)")
  message(FATAL_ERROR "${FILE} links ${CMAKE_MATCH_0}")
endif()
