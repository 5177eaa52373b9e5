# Gives an end-to-end test a fresh private home and empty artefact folder, then runs it
# under an X server of its own (started with XVFB_ARGS, one 1920 × 1080 screen when unset,
# on a display it picks itself), with the window manager WINDOW_MANAGER ("openbox" when
# unset, "none" for a session without one).
include("${CMAKE_CURRENT_LIST_DIR}/HoldPorts.cmake")
file(REMOVE_RECURSE "${HOME}" "${ARTIFACTS}")
file(MAKE_DIRECTORY "${HOME}/.config" "${HOME}/.local/share" "${HOME}/.cache" "${HOME}/runtime" "${HOME}/tmp"
     "${ARTIFACTS}")
file(CHMOD "${HOME}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
if(NOT WINDOW_MANAGER)
  set(WINDOW_MANAGER openbox)
endif()
if(NOT XVFB_ARGS)
  set(XVFB_ARGS "-screen 0 1920x1080x24")
endif()
execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/e2e-session.sh" "${XVFB_ARGS}" "${WINDOW_MANAGER}" "${EXE}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "end-to-end test exited with ${rc}")
endif()
