# Runs `npm ci` in ROOT unless node_modules is already installed from the
# current lock file, then touches STAMP. npm records the installed tree in
# node_modules/.package-lock.json, so its age against package-lock.json tells
# whether the tree is current.
set(lock ${ROOT}/package-lock.json)
set(installed ${ROOT}/node_modules/.package-lock.json)

if(NOT EXISTS ${installed} OR ${lock} IS_NEWER_THAN ${installed})
  message(STATUS "npm ci in ${ROOT}")
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci failed")
  endif()
endif()
file(TOUCH ${STAMP})
