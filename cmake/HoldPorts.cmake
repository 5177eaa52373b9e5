# Included by the run scripts: waits for another run on this machine to let go of the fixed
# ports the test listens on (INKVANE_HELD_PORTS, set by inkvane_hold_ports), and holds them
# until the including script's process ends.
if(DEFINED ENV{INKVANE_HELD_PORTS})
  string(REPLACE "," ";" _held "$ENV{INKVANE_HELD_PORTS}")
  foreach(_port IN LISTS _held)
    file(LOCK "/tmp/inkvane-port-${_port}.lock" GUARD PROCESS TIMEOUT 900 RESULT_VARIABLE _locked)
    if(NOT _locked EQUAL 0)
      message(FATAL_ERROR "port ${_port} stayed held by another run: ${_locked}")
    endif()
  endforeach()
endif()
