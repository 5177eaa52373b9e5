# The configure step's check of named codes, run on small source trees: a number spelled
# where a name of EngineCodes.h or CVDMsgBox.h belongs stops it; names and numbers of other
# meanings pass. Run with -DSOURCE=<source tree> -DWORK=<scratch folder>.
cmake_minimum_required(VERSION 3.25)
if(DEFINED CHECK_ONLY)
  # One tree: the working directory is its source folder.
  include(${SOURCE}/cmake/NamedCodesCheck.cmake)
  inkvane_check_named_codes(mainwindow)
  return()
endif()

set(_cases
  "answer|constexpr int kYesAnswer = 0|refused"
  "button set|constexpr int MsgBoxYesNo = 4|refused"
  "icon|constexpr int WarningIcon = 4|refused"
  "object subtype|constexpr int PainterCanvasSubType = 100|refused"
  "special property|constexpr int PropStartPainter = 1103|refused"
  "a name|constexpr int EffectProperty = SpecialProperty::CommandBlock|accepted"
  "another dialog's answer|constexpr int kNoAnswer = 4|accepted"
  "a page number|constexpr int MessageFirstPage = 1|accepted")
set(_failures "")
set(_index 0)
foreach(_case ${_cases})
  string(REPLACE "|" ";" _fields "${_case}")
  list(GET _fields 0 _what)
  list(GET _fields 1 _line)
  list(GET _fields 2 _expected)
  math(EXPR _index "${_index} + 1")
  set(_tree ${WORK}/case${_index})
  file(REMOVE_RECURSE ${_tree})
  file(COPY ${SOURCE}/engine/core/EngineCodes.h DESTINATION ${_tree}/engine/core)
  file(COPY ${SOURCE}/app/CVDMsgBox.h DESTINATION ${_tree}/app)
  file(WRITE ${_tree}/mainwindow/Copy.cpp "namespace {\n${_line};\n}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCHECK_ONLY=1 -DSOURCE=${SOURCE} -P ${CMAKE_CURRENT_LIST_FILE}
                  WORKING_DIRECTORY ${_tree} RESULT_VARIABLE _result OUTPUT_QUIET ERROR_VARIABLE _error)
  if(_result EQUAL 0)
    set(_outcome accepted)
  elseif(_error MATCHES "spells .* as a number")
    set(_outcome refused)
  else()
    set(_outcome "failed")
  endif()
  if(NOT _outcome STREQUAL _expected)
    list(APPEND _failures "${_what} (${_line}): ${_outcome}, expected ${_expected}\n${_error}")
  endif()
endforeach()
if(_failures)
  string(REPLACE ";" "\n" _failures "${_failures}")
  message(FATAL_ERROR "${_failures}")
endif()
