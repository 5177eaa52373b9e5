# inkvane_add_test(<name> [LIBS libs...] [SOURCES extra sources...])
# Builds tst_<name>.cpp of the calling folder into one Qt Test executable,
# registered with CTest to run headless with its own HOME and XDG folders. Its main
# (QTEST_MAIN, see tests/support/main) fails a test on any warning it did not declare.
function(inkvane_add_test name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES" ${ARGN})
  set(_target tst_${name})
  add_executable(${_target} ${CMAKE_CURRENT_SOURCE_DIR}/tst_${name}.cpp ${T_SOURCES})
  set_target_properties(${_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${_target} PRIVATE inkvane_test_common ${T_LIBS})
  target_precompile_headers(${_target} REUSE_FROM inkvane_test_pch)
  set(_home "${CMAKE_BINARY_DIR}/testhome/${_target}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
           -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
           HOME=${_home} XDG_CONFIG_HOME=${_home}/.config XDG_DATA_HOME=${_home}/.local/share
           XDG_CACHE_HOME=${_home}/.cache XDG_RUNTIME_DIR=${_home}/runtime TMPDIR=${_home}/tmp
           QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QTWEBENGINE_DISABLE_SANDBOX=1
           INKVANE_RUNTIME_DIR=${INKVANE_RUNTIME_DIR} INKVANE_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data
           ${CMAKE_COMMAND} -DHOME=${_home} -DEXE=$<TARGET_FILE:${_target}>
           -P ${CMAKE_SOURCE_DIR}/cmake/RunTest.cmake)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
