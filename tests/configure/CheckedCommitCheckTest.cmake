cmake_minimum_required(VERSION 3.25)
# The configure step's check of save-file commits over small sources: each case is copied
# (its ".in" dropped) into a folder of its own below WORK and checked in a child run.
#   cmake -DFIXTURES=<tests/data/commit_check> -DWORK=<scratch folder> -P CheckedCommitCheckTest.cmake
set(_refused header-pointer derived-class by-auto const-pointer holder-unspaced derived-twice base-next-line
             second-declarator two-lines global-qualifier attributed-class holder-with-deleter this-in-derived
             qualified-call namespace-class nested-class holder-deleter-parens holder-deleter-decltype
             holder-std-function capitals-final gnu-attribute export-macro-arguments comment-before-base
             comment-in-base)
set(_passed other-commits own-commits-elsewhere namespace-other commit-in-comment)
set(_failures "")
foreach(_case ${_refused} ${_passed})
  set(_dir ${WORK}/${_case})
  file(REMOVE_RECURSE ${_dir})
  file(GLOB _inputs ${FIXTURES}/${_case}/*.in)
  foreach(_in ${_inputs})
    get_filename_component(_name ${_in} NAME)
    string(REGEX REPLACE "\\.in$" "" _name ${_name})
    configure_file(${_in} ${_dir}/${_name} COPYONLY)
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DCASE_DIR=${_dir} -DCHECK=${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckedCommitCheck.cmake
                          -P ${CMAKE_CURRENT_LIST_DIR}/CheckedCommitCheckCase.cmake
                  RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(_case IN_LIST _refused AND (_status EQUAL 0 OR NOT _err MATCHES "commits a save file directly"))
    list(APPEND _failures "${_case}: not refused (${_err})")
  elseif(_case IN_LIST _passed AND NOT _status EQUAL 0)
    list(APPEND _failures "${_case}: refused (${_err})")
  endif()
endforeach()
if(_failures)
  message(FATAL_ERROR "${_failures}")
endif()
