# Qt 5's QSaveFile::commit() renames a file whose last buffered bytes never reached the disk:
# a source that uses QSaveFile and commits it directly, not through WriteFailure::commit,
# stops the configuration.

function(inkvane_check_checked_commits)
  set(_home ${CMAKE_SOURCE_DIR}/platform/WriteFailure.cpp)
  foreach(_folder ${ARGN})
    file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${_folder}/*.cpp ${CMAKE_SOURCE_DIR}/${_folder}/*.h)
    list(REMOVE_ITEM _files ${_home})
    foreach(_f ${_files})
      file(STRINGS ${_f} _uses REGEX "QSaveFile")
      if(NOT _uses)
        continue()
      endif()
      file(STRINGS ${_f} _lines REGEX "(\\.|->)[ \t]*commit[ \t]*\\(")
      foreach(_line ${_lines})
        file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_f})
        message(FATAL_ERROR "${_rel} commits a QSaveFile directly: use WriteFailure::commit\n  ${_line}")
      endforeach()
    endforeach()
  endforeach()
endfunction()
