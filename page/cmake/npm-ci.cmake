# Installs the page's npm packages unless node_modules already matches package-lock.json.
# npm ci writes node_modules/.package-lock.json, so a newer lock file means a stale install.
# Run with -DNPM=<npm> -DPAGE_DIR=<page source folder>.

set(lock ${PAGE_DIR}/package-lock.json)
set(installed ${PAGE_DIR}/node_modules/.package-lock.json)
if(EXISTS ${installed} AND NOT ${lock} IS_NEWER_THAN ${installed})
  return()
endif()

message(STATUS "npm ci in ${PAGE_DIR}")
execute_process(
  COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${PAGE_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm ci failed (${result})")
endif()
# Strictly newer than the lock file, even on a file system with coarse timestamps.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
file(TOUCH ${installed})
