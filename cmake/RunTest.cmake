# Gives each run a fresh 0700 runtime folder and an empty application-data folder.
file(REMOVE_RECURSE "${RUNTIME}" "${DATA}")
file(MAKE_DIRECTORY "${RUNTIME}" "${DATA}")
file(CHMOD "${RUNTIME}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND "${EXE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "test failed: ${rc}")
endif()
