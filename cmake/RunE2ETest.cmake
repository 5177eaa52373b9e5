# Gives an end-to-end test a fresh private home and empty artefact folder, then runs it
# under its own X server.
file(REMOVE_RECURSE "${HOME}" "${ARTIFACTS}")
file(MAKE_DIRECTORY "${HOME}/.config" "${HOME}/.local/share" "${HOME}/.cache" "${HOME}/runtime" "${HOME}/tmp"
     "${ARTIFACTS}")
file(CHMOD "${HOME}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" "${EXE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "end-to-end test exited with ${rc}")
endif()
