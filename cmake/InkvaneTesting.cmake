# A unit test's time limit; the sanitizers make the same work several times slower.
if(INKVANE_SANITIZE)
  set(INKVANE_TEST_TIMEOUT 900)
else()
  set(INKVANE_TEST_TIMEOUT 300)
endif()

# A run of the real application. Each of its waits ends on its own (each step has
# tests/support/StepTimeout.h's limit); this limit only stops a run that stopped answering,
# so it allows for a whole run on a busy two-core machine, several times what it takes
# alone. A long run (many documents, several starts) has twice as long.
set(INKVANE_E2E_TIMEOUT 900)
math(EXPR INKVANE_E2E_LONG_TIMEOUT "2 * ${INKVANE_E2E_TIMEOUT}")
# Qt Test's own watchdog ends a test function after five minutes unless told otherwise: one
# function of a run may take as long as a run.
math(EXPR INKVANE_E2E_FUNCTION_TIMEOUT_MS "1000 * ${INKVANE_E2E_TIMEOUT}")

# inkvane_add_test(<name> [OWN_PROGRAM] [LIBS libs...] [SOURCES extra sources...])
# Adds tst_<name>.cpp of the calling folder to the folder's one test program
# (tests_<folder>, see support/main), registered with CTest as <name> to run headless with
# its own HOME and XDG folders. Its main fails a test on any warning it did not declare.
# tst_<name> is an interface target that carries what this test alone needs (libraries,
# definitions, include folders, dependencies) into the program. A test stays a program
# tst_<name> of its own when it defines its own main (it runs itself again as a child) or
# asks for OWN_PROGRAM (it brings stand-in resources that must not reach other tests).
function(inkvane_add_test name)
  cmake_parse_arguments(T "OWN_PROGRAM" "" "LIBS;SOURCES" ${ARGN})
  set(_target tst_${name})
  set(_source ${CMAKE_CURRENT_SOURCE_DIR}/tst_${name}.cpp)
  file(STRINGS ${_source} _registers REGEX "^QTEST_(GUILESS_)?MAIN\\(")
  if(NOT _registers OR T_OWN_PROGRAM)
    add_executable(${_target} ${_source} ${T_SOURCES})
    set_target_properties(${_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    target_link_libraries(${_target} PRIVATE inkvane_test_common ${T_LIBS})
    target_precompile_headers(${_target} REUSE_FROM inkvane_test_pch)
    if(_registers)
      inkvane_register_test(${name} ${_target} ${name})
    else()
      inkvane_register_test(${name} ${_target})
    endif()
    return()
  endif()
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(_program tests_${_folder})
  if(NOT TARGET ${_program})
    add_executable(${_program})
    set_target_properties(${_program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    target_link_libraries(${_program} PRIVATE inkvane_test_common)
    target_precompile_headers(${_program} REUSE_FROM inkvane_test_pch)
  endif()
  add_library(${_target} INTERFACE)
  target_link_libraries(${_target} INTERFACE ${T_LIBS})
  target_sources(${_program} PRIVATE ${_source} ${T_SOURCES})
  target_link_libraries(${_program} PRIVATE ${_target})
  inkvane_register_test(${name} ${_program} ${name})
endfunction()

# inkvane_register_test(<name> <program> [arguments...])
# Runs the program with those arguments as the CTest test <name>, headless, with a fresh
# private HOME, XDG folders and TMPDIR.
function(inkvane_register_test name program)
  set(_home "${CMAKE_BINARY_DIR}/testhome/tst_${name}")
  string(REPLACE ";" " " _arguments "${ARGN}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
           -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
           HOME=${_home} XDG_CONFIG_HOME=${_home}/.config XDG_DATA_HOME=${_home}/.local/share
           XDG_CACHE_HOME=${_home}/.cache XDG_RUNTIME_DIR=${_home}/runtime TMPDIR=${_home}/tmp
           QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
           INKVANE_RUNTIME_DIR=${INKVANE_RUNTIME_DIR} INKVANE_PLUGIN_DIR=${INKVANE_RUNTIME_DIR}/plugins INKVANE_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data
           ${CMAKE_COMMAND} -DHOME=${_home} -DEXE=$<TARGET_FILE:${program}> "-DARGS=${_arguments}"
           -P ${CMAKE_SOURCE_DIR}/cmake/RunTest.cmake)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${INKVANE_TEST_TIMEOUT})
endfunction()

# inkvane_hold_ports(<test> <port>...)
# The test listens on fixed loopback ports (those the shipped settings name): it holds them
# against the other tests of its run (a CTest resource lock) and, through a lock file its run
# script takes, against another run on the same machine, which would otherwise find them taken.
function(inkvane_hold_ports test)
  set(_locks)
  foreach(_port IN LISTS ARGN)
    list(APPEND _locks port_${_port})
  endforeach()
  string(REPLACE ";" "," _ports "${ARGN}")
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${_locks}" ENVIRONMENT "INKVANE_HELD_PORTS=${_ports}")
endfunction()

# inkvane_add_e2e_test(<name>)
# Builds tst_<name>.cpp of the calling folder with the end-to-end driver against the
# application library into the run-time folder (the application reads its data beside
# its binary) and registers it with CTest as e2e_<name> (see inkvane_add_e2e_run).
function(inkvane_add_e2e_test name)
  set(_target tst_${name})
  if(NOT TARGET inkvane_e2e_driver)
    # The driver is built once for every end-to-end program.
    file(GLOB _driver CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/E2E*.cpp)
    add_library(inkvane_e2e_driver STATIC ${_driver})
    target_include_directories(inkvane_e2e_driver PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/support)
    # XTest sends a person's input through the X server; only the end-to-end programs link it.
    target_link_libraries(inkvane_e2e_driver PUBLIC inkvane_app Qt5::Test inkvane_test_flags X11::X11 X11::Xtst
                          PRIVATE inkvane_test_support)
  endif()
  add_executable(${_target} ${CMAKE_CURRENT_SOURCE_DIR}/tst_${name}.cpp)
  set_target_properties(${_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${INKVANE_RUNTIME_DIR}" BUILD_RPATH "$ORIGIN")
  target_link_libraries(${_target} PRIVATE inkvane_e2e_driver)
  # Some checks start the program itself or switch its language: building one end-to-end
  # program alone must bring them along.
  add_dependencies(${_target} inkvane_runtime_data inkvane inkvane_translations)
  inkvane_add_e2e_run(${name} ${_target})
endfunction()

# inkvane_add_e2e_guest(<name> <host> [XVFB_ARGS "<arguments>"])
# Compiles tst_<name>.cpp into the end-to-end program of <host> (one link less) and
# registers e2e_<name>, which runs the class that file registers with INKVANE_E2E_CLASS
# in a fresh application of its own, under an X server started with XVFB_ARGS when given.
function(inkvane_add_e2e_guest name host)
  cmake_parse_arguments(G "" "XVFB_ARGS" "" ${ARGN})
  target_sources(tst_${host} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tst_${name}.cpp)
  inkvane_add_e2e_run(${name} tst_${host} XVFB_ARGS "${G_XVFB_ARGS}" ENV INKVANE_E2E_CLASS=${name})
endfunction()

# inkvane_add_e2e_run(<name> <target> [WINDOW_MANAGER none] [XVFB_ARGS "<arguments>"]
#                     [ENV VAR=value...])
# Registers e2e_<name>: the end-to-end executable <target> under Xvfb (xcb, OpenGL through
# Mesa as tools/run.sh runs it) with openbox as window manager, or none, with a private
# HOME, XDG folders and TMPDIR, where its single-instance keys live, and the extra
# environment ENV. The runs share one Mesa shader cache, warm as on a desktop after the
# first start: each private home would otherwise compile the renderer's shaders again.
# XVFB_ARGS replaces the X server's "-screen 0 1920x1080x24" (two
# displays side by side as one desktop: "+xinerama -extension RANDR -screen 0 … -screen 1 …").
# Screenshots go to <build>/e2e-artifacts/<name>/.
function(inkvane_add_e2e_run name target)
  cmake_parse_arguments(R "" "WINDOW_MANAGER;XVFB_ARGS" "ENV" ${ARGN})
  if(NOT R_WINDOW_MANAGER)
    set(R_WINDOW_MANAGER openbox)
  endif()
  if(NOT R_XVFB_ARGS)
    set(R_XVFB_ARGS "-screen 0 1920x1080x24")
  endif()
  set(_home "${CMAKE_BINARY_DIR}/testhome/tst_${name}")
  add_test(NAME e2e_${name} COMMAND ${CMAKE_COMMAND}
           -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QUICK_BACKEND
           HOME=${_home} XDG_CONFIG_HOME=${_home}/.config XDG_DATA_HOME=${_home}/.local/share
           XDG_CACHE_HOME=${_home}/.cache XDG_RUNTIME_DIR=${_home}/runtime TMPDIR=${_home}/tmp
           QT_QPA_PLATFORM=xcb MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/e2e-shader-cache
           QTEST_FUNCTION_TIMEOUT=${INKVANE_E2E_FUNCTION_TIMEOUT_MS}
           INKVANE_E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/e2e-artifacts/${name} ${R_ENV}
           ${CMAKE_COMMAND} -DHOME=${_home} -DEXE=$<TARGET_FILE:${target}>
           -DARTIFACTS=${CMAKE_BINARY_DIR}/e2e-artifacts/${name} -DWINDOW_MANAGER=${R_WINDOW_MANAGER}
           "-DXVFB_ARGS=${R_XVFB_ARGS}" -P ${CMAKE_SOURCE_DIR}/cmake/RunE2ETest.cmake)
  set_tests_properties(e2e_${name} PROPERTIES TIMEOUT ${INKVANE_E2E_TIMEOUT})
endfunction()
