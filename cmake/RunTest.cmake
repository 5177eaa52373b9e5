# Gives a test a fresh private home, then runs it (ARGS: its arguments, space-separated).
file(REMOVE_RECURSE "${HOME}")
file(MAKE_DIRECTORY "${HOME}/.config" "${HOME}/.local/share" "${HOME}/.cache" "${HOME}/runtime" "${HOME}/tmp")
file(CHMOD "${HOME}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
separate_arguments(_arguments UNIX_COMMAND "${ARGS}")
execute_process(COMMAND "${EXE}" ${_arguments} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "test exited with ${rc}")
endif()
