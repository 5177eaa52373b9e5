# Qt 5's QSaveFile::commit() renames a file whose last buffered bytes never reached the disk:
# a save file committed directly, not through WriteFailure::commit, stops the configuration.
# A save file is any name declared of QSaveFile or a class made from it (as an object, a
# reference, a pointer or a smart pointer to one, or by auto from an expression that makes
# one) in any file of the folders; each commit() call on such a name, in whatever file it
# stands, is refused. Folders may be given relative to the source folder or absolute.

function(inkvane_check_checked_commits)
  set(_home ${CMAKE_SOURCE_DIR}/platform/WriteFailure.cpp)
  set(_files "")
  # Script mode (the check's own test) has no build to refresh.
  set(_depends CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(_depends "")
  endif()
  foreach(_folder ${ARGN})
    if(NOT IS_ABSOLUTE ${_folder})
      set(_folder ${CMAKE_SOURCE_DIR}/${_folder})
    endif()
    file(GLOB_RECURSE _found ${_depends} ${_folder}/*.cpp ${_folder}/*.h)
    list(APPEND _files ${_found})
  endforeach()
  list(REMOVE_ITEM _files ${_home})

  set(_id "[A-Za-z_][A-Za-z0-9_]*")
  # The save-file types: QSaveFile and the classes made from one of them.
  set(_types QSaveFile)
  foreach(_f ${_files})
    file(STRINGS ${_f} _classes REGEX "(class|struct)[ \t]+${_id}[^;{(]*:[^;{(]*QSaveFile")
    foreach(_line ${_classes})
      string(REGEX REPLACE ".*(class|struct)[ \t]+(${_id}).*" "\\2" _type "${_line}")
      list(APPEND _types ${_type})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _types)
  string(REPLACE ";" "|" _typeAlternatives "${_types}")
  set(_type "(${_typeAlternatives})")

  # Names declared of one: "T name", "T *name", "T &name", "holder<T> name", and
  # "auto name = ...T...".
  set(_declared "")
  set(_declaration "(^|[^A-Za-z0-9_])${_type}[ \t]*>*[ \t&*]+(${_id})")
  set(_byAuto "auto[ \t&*]+(${_id})[ \t]*[={][^;]*[^A-Za-z0-9_]${_type}[^A-Za-z0-9_]")
  foreach(_f ${_files})
    file(STRINGS ${_f} _lines REGEX "${_type}")
    foreach(_line ${_lines})
      string(REGEX MATCHALL "${_declaration}" _matches "${_line}")
      foreach(_m ${_matches})
        string(REGEX REPLACE "${_declaration}" "\\3" _name "${_m}")
        list(APPEND _declared ${_name})
      endforeach()
      if(_line MATCHES "${_byAuto}")
        list(APPEND _declared ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _declared)
  # Words that follow a type without naming a variable.
  list(REMOVE_ITEM _declared const override final)
  if(NOT _declared)
    return()
  endif()
  string(REPLACE ";" "|" _nameAlternatives "${_declared}")

  # name.commit(, name->commit(, name.get()->commit(, name[i]->commit(, (*name).commit(
  set(_call "(^|[^A-Za-z0-9_])(${_nameAlternatives})[ \t]*(\\.get\\(\\)|\\[[^]]*\\]|\\))?[ \t]*(\\.|->)[ \t]*commit[ \t]*\\(")
  foreach(_f ${_files})
    file(STRINGS ${_f} _lines REGEX "commit[ \t]*\\(")
    foreach(_line ${_lines})
      if(_line MATCHES "${_call}")
        file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_f})
        message(FATAL_ERROR "${_rel} commits a save file directly: use WriteFailure::commit\n  ${_line}")
      endif()
    endforeach()
  endforeach()
endfunction()
