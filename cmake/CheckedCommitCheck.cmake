# Qt 5's QSaveFile::commit() renames a file whose last buffered bytes never reached the disk:
# a save file committed directly, not through WriteFailure::commit, stops the configuration.
# A save file is any name declared of QSaveFile (or ::QSaveFile) or of a class made from it,
# however many classes lie between and whatever attributes, export macros (with arguments or
# without) or comments the class's head carries (as an object,
# a reference, a pointer, a const pointer or a smart pointer to one, with a deleter or not,
# each declarator of a list, or by auto from an expression that makes one); each commit()
# call on such a name, qualified or not, in whatever file it stands, is refused, and so is a
# class made from one committing itself (this->commit()). The check reads each file as one
# text, so a declaration or a base class may run over several lines.
# Folders may be given relative to the source folder or absolute.

# The file's text on one line: list separators and line breaks would split it. Comments go
# first, so that a bracket or a call in one counts for nothing, and the texts of string and
# character literals before them, so that a "//" or "/*" in one starts none.
function(_inkvane_commit_check_text file out)
  file(READ ${file} _text)
  string(REGEX REPLACE "'(\\\\.|[^'\\\\\n])'" "''" _text "${_text}")
  string(REGEX REPLACE "\"(\\\\.|[^\"\\\\\n])*\"" "\"\"" _text "${_text}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " _text "${_text}")
  string(REGEX REPLACE "//[^\n]*" " " _text "${_text}")
  # Attributes and alignment say nothing of a type: gone, as their brackets would stop the
  # search for a base. So is an export macro with arguments after "class" (with the macros
  # before it), and "final", which would pass for an all-capitals class name.
  string(REGEX REPLACE "__attribute__ *\\(\\(([^()]|\\([^()]*\\))*\\)\\)|\\[\\[[^]]*\\]\\]|alignas *\\(([^()]|\\([^()]*\\))*\\)"
         " " _text "${_text}")
  string(REGEX REPLACE "(class|struct)( +[A-Z_][A-Z0-9_]*)* +[A-Z_][A-Z0-9_]* *\\(([^()]|\\([^()]*\\))*\\)" "\\1"
         _text "${_text}")
  string(REGEX REPLACE "([A-Za-z0-9_>]) +final *([:{])" "\\1 \\2" _text "${_text}")
  string(REPLACE ";" "#" _text "${_text}")
  string(REGEX REPLACE "[\r\n\t]+" " " _text "${_text}")
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()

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
  # What may stand between "class" and the class's name, once the text lost its attributes:
  # export macros.
  set(_attributes "([A-Z_][A-Z0-9_]* +)*")
  # Namespaces or enclosing classes before a name.
  set(_qualifier "(${_id} *:: *)*")
  # Only files that mention a save file or a commit are read whole.
  set(_texts "")
  set(_index 0)
  foreach(_f ${_files})
    file(STRINGS ${_f} _hits REGEX "QSaveFile|commit|(class|struct)[ \t]+${_id}")
    if(_hits)
      _inkvane_commit_check_text(${_f} _text)
      set(_text_${_index} "${_text}")
      list(APPEND _texts ${_index})
      set(_file_${_index} ${_f})
    endif()
    math(EXPR _index "${_index} + 1")
  endforeach()

  # The save-file types: QSaveFile and the classes made from one of them, to any depth.
  set(_types QSaveFile)
  set(_grew TRUE)
  while(_grew)
    set(_grew FALSE)
    string(REPLACE ";" "|" _typeAlternatives "${_types}")
    # The class's name and its base's may be qualified (Outer::Inner, ns::Base): the last part
    # names the type.
    set(_derived
        "(class|struct) +${_attributes}${_qualifier}(${_id}) *:[^#{(]*[^A-Za-z0-9_:]:?:?${_qualifier}(${_typeAlternatives})([^A-Za-z0-9_]|$)")
    foreach(_i ${_texts})
      string(REGEX MATCHALL "${_derived}" _matches "${_text_${_i}}")
      foreach(_m ${_matches})
        string(REGEX REPLACE "${_derived}" "\\4" _new "${_m}")
        if(NOT _new IN_LIST _types)
          list(APPEND _types ${_new})
          set(_grew TRUE)
        endif()
      endforeach()
    endforeach()
  endwhile()
  string(REPLACE ";" "|" _typeAlternatives "${_types}")
  set(_type "(${_typeAlternatives})")

  # "T name", "::T name", "ns::T name", "T *name", "T *const name", "T &name", "holder<T> name",
  # "holder<T>name", "holder<T, D> name" (D with one level of parentheses: "void (*)(T *)",
  # "decltype(&f)"), each further declarator of "T a, b", and "auto name = ...T...". The rest
  # of a statement is taken along to find the further declarators.
  set(_declared "")
  set(_holderRest "( *,([^<>#{}();]|<[^<>#{};]*>|\\([^()#{};]*\\))*)?")
  set(_declaration "(^|[^A-Za-z0-9_:])(::)?${_qualifier}${_type}${_holderRest}[ &*>]*[ &*>](const[ &*]+)?(${_id})([^#{]*)")
  set(_byAuto "auto[ &*]+(${_id}) *[={][^#]*[^A-Za-z0-9_]${_type}[^A-Za-z0-9_]")
  foreach(_i ${_texts})
    string(REGEX MATCHALL "${_declaration}" _matches "${_text_${_i}}")
    foreach(_m ${_matches})
      string(REGEX REPLACE "${_declaration}" "\\8" _name "${_m}")
      list(APPEND _declared ${_name})
      # Further declarators: the statement's rest without its bracketed parts, up to
      # the end of an enclosing parameter list.
      string(REGEX REPLACE "${_declaration}" "\\9" _rest "${_m}")
      set(_before "")
      while(NOT _rest STREQUAL _before)
        set(_before "${_rest}")
        string(REGEX REPLACE "\\([^()]*\\)|\\{[^{}]*\\}|\\[[^]]*\\]|<[^<>]*>" "" _rest "${_rest}")
      endwhile()
      string(REGEX REPLACE "[)].*" "" _rest "${_rest}")
      string(REPLACE "," ";" _parts "${_rest}")
      foreach(_part ${_parts})
        if(_part MATCHES "^ *[&*]*(const[ &*]+)?(${_id}) *(=.*)?$")
          list(APPEND _declared ${CMAKE_MATCH_2})
        elseif(_part MATCHES "(^|[^A-Za-z0-9_:])(::)?${_qualifier}${_type}[ &*>]*[ &*>](const[ &*]+)?(${_id})")
          list(APPEND _declared ${CMAKE_MATCH_6})
        endif()
      endforeach()
    endforeach()
    string(REGEX MATCHALL "${_byAuto}" _matches "${_text_${_i}}")
    foreach(_m ${_matches})
      string(REGEX REPLACE "${_byAuto}" "\\1" _name "${_m}")
      list(APPEND _declared ${_name})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _declared)
  # Words that follow a type without naming a variable.
  list(REMOVE_ITEM _declared const override final)

  # commit(, or a qualified QSaveFile::commit(.
  set(_commit "((::)? *${_id} *:: *)*commit *\\(")
  # A class made from a save file commits itself: this->commit(, (*this).commit(, in a file
  # that defines such a class or its members.
  set(_madeTypes ${_types})
  list(REMOVE_ITEM _madeTypes QSaveFile)
  if(_madeTypes)
    string(REPLACE ";" "|" _madeAlternatives "${_madeTypes}")
    set(_thisCall "(^|[^A-Za-z0-9_])(this *->|\\( *\\* *this *\\) *\\.) *${_commit}")
    set(_madeHere "(class|struct) +${_attributes}${_qualifier}(${_madeAlternatives}) *:|(^|[^A-Za-z0-9_])(${_madeAlternatives}) *::")
    foreach(_i ${_texts})
      if("${_text_${_i}}" MATCHES "${_thisCall}")
        set(_found "${CMAKE_MATCH_0}")
        if("${_text_${_i}}" MATCHES "${_madeHere}")
          file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_file_${_i}})
          message(FATAL_ERROR "${_rel} commits a save file directly: use WriteFailure::commit\n  ${_found}")
        endif()
      endif()
    endforeach()
  endif()
  if(NOT _declared)
    return()
  endif()
  string(REPLACE ";" "|" _nameAlternatives "${_declared}")

  # name.commit(, name->commit(, name.get()->commit(, name[i]->commit(, (*name).commit(,
  # name.QSaveFile::commit(
  set(_call "(^|[^A-Za-z0-9_])(${_nameAlternatives}) *(\\.get\\(\\)|\\[[^]]*\\]|\\))? *(\\.|->) *${_commit}")
  foreach(_i ${_texts})
    if("${_text_${_i}}" MATCHES "${_call}")
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_file_${_i}})
      message(FATAL_ERROR "${_rel} commits a save file directly: use WriteFailure::commit\n  ${CMAKE_MATCH_0}")
    endif()
  endforeach()
endfunction()
