# Every source folder of a library adds all of its C++ files; new files need no
# CMake edit, so work in separate folders never collides in a list.
function(inkvane_add_folder_sources target folder)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       "${folder}/*.cpp" "${folder}/*.h" "${folder}/*.qrc")
  target_sources(${target} PRIVATE ${_srcs})
endfunction()

# Precompiled Qt headers shared by the libraries of one ring.
set(INKVANE_PCH_GUI <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets>)

# Compiles every file below folder into the resource bundle under prefix.
function(inkvane_add_qrc target name folder prefix)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*)
  set(_qrc "${CMAKE_CURRENT_BINARY_DIR}/${name}.qrc")
  set(_text "<RCC>\n  <qresource prefix=\"${prefix}\">\n")
  foreach(_f ${_files})
    string(APPEND _text "    <file alias=\"${_f}\">${folder}/${_f}</file>\n")
  endforeach()
  string(APPEND _text "  </qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT ${_qrc} CONTENT "${_text}")
  # A test's interface target hands its pages on to the folder's test program.
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_sources(${target} INTERFACE ${_qrc})
  else()
    target_sources(${target} PRIVATE ${_qrc})
  endif()
endfunction()

# Our own sources of every target below dir compile with -Werror; generated code
# (moc, resources, precompiled headers) is left as its generators write it. The flag sits
# on the target, not on each source: a source with options of its own is left out of a
# unity batch.
function(inkvane_warnings_as_errors dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY" OR _type STREQUAL "UTILITY")
      continue()
    endif()
    target_compile_options(${_t} PRIVATE -Werror)
    get_target_property(_srcs ${_t} SOURCES)
    set(_generated_sources)
    foreach(_s ${_srcs})
      get_filename_component(_abs ${_s} ABSOLUTE BASE_DIR ${dir})
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${_abs} NORMALIZE _generated)
      if(_abs MATCHES "\\.cpp$" AND _generated)
        list(APPEND _generated_sources ${_abs})
      endif()
    endforeach()
    if(_generated_sources)
      set_source_files_properties(${_generated_sources} TARGET_DIRECTORY ${_t} PROPERTIES COMPILE_OPTIONS -Wno-error)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    inkvane_warnings_as_errors(${_d})
  endforeach()
endfunction()
