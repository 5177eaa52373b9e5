# Every source folder of a library adds all of its C++ files; new files need no
# CMake edit, so work in separate folders never collides in a list.
function(inkvane_add_folder_sources target folder)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       "${folder}/*.cpp" "${folder}/*.h" "${folder}/*.qrc")
  target_sources(${target} PRIVATE ${_srcs})
endfunction()

# Precompiled Qt headers shared by the libraries of one ring.
set(INKVANE_PCH_CORE <QtCore/QtCore>)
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
  target_sources(${target} PRIVATE ${_qrc})
endfunction()
