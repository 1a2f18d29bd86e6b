# Installs a build into a fresh prefix, as a packager would, and checks that
# every program named arrived in the prefix's program folder, executable.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DPROGRAMS=a,b,c -P InstallCheck.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${PREFIX} failed (${result}):\n${output}")
endif()
string(REPLACE "," ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
  set(path "${PREFIX}/${BINDIR}/${program}")
  execute_process(COMMAND test -f "${path}" -a -x "${path}" RESULT_VARIABLE missing)
  if(NOT missing EQUAL 0)
    message(FATAL_ERROR "${path} was not installed as an executable program; the install wrote:\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
