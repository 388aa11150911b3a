# Installs the build tree into a fresh prefix, builds a host application
# against the installed package the way a host's own build would, and runs it
# on a small IGES file.
#
# Expects BUILD_DIR, HOST_DIR, WORK_DIR, CXX_COMPILER, HOST_FLAGS and GENERATOR.
foreach(var BUILD_DIR HOST_DIR WORK_DIR CXX_COMPILER GENERATOR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# What a host must see, and what it must not.
foreach(header spx.h spx/eval.h GkContext.h GkBrep.h QxSpxIges.h QxStdString.h)
  file(GLOB_RECURSE found ${prefix}/include/*/${header})
  if(NOT found)
    message(FATAL_ERROR "public header ${header} was not installed")
  endif()
endforeach()
file(GLOB_RECURSE internal ${prefix}/*Internal.h ${prefix}/*_kernels.h ${prefix}/*.hpp)
if(internal)
  message(FATAL_ERROR "internal headers were installed: ${internal}")
endif()

run(${CMAKE_COMMAND} -S ${HOST_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${HOST_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${HOST_FLAGS}" -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/host ${HOST_DIR}/point_and_line.igs)
if(NOT run_output MATCHES "objects read: 2\n")
  message(FATAL_ERROR "unexpected host output:\n${run_output}")
endif()
message(STATUS "host built against the installed package: ${run_output}")
file(REMOVE_RECURSE ${WORK_DIR})
