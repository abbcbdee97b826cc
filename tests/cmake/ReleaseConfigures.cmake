# Run by the test suite as `cmake -DSOURCE=... -DSCRATCH=... [-DGENERATOR=...] -P ReleaseConfigures.cmake`:
# configures the tree in Release in a folder of its own and removes that folder again. Only configuring is
# checked here; a Release build of the whole tree takes as long as the usual build.
foreach(variable SOURCE SCRATCH)
    if(NOT ${variable})
        message(FATAL_ERROR "ReleaseConfigures.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
set(generator)
if(GENERATOR)
    set(generator -G ${GENERATOR})
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${SCRATCH} ${generator} -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
file(REMOVE_RECURSE ${SCRATCH})
if(NOT status EQUAL 0)
    message(FATAL_ERROR "a Release configuration of ${SOURCE} failed (${status}):\n${output}")
endif()
message(STATUS "a Release configuration of ${SOURCE} configures")
