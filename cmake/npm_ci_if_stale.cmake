# Runs `npm ci` in ROOT unless node_modules is already installed from the
# current lock file, then touches STAMP (when given). npm records the
# installed tree in node_modules/.package-lock.json, so its age against
# package-lock.json tells whether the tree is current. NPM_ARGS, a
# ;-separated list, is added to the command (--ignore-scripts for a folder
# whose packages only carry sources).
set(lock ${ROOT}/package-lock.json)
set(installed ${ROOT}/node_modules/.package-lock.json)

if(NOT EXISTS ${installed} OR ${lock} IS_NEWER_THAN ${installed})
  message(STATUS "npm ci in ${ROOT}")
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund ${NPM_ARGS} WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci failed in ${ROOT}")
  endif()
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
