# A plain build warns without failing; the presets (and so CI) turn warnings into errors.
# Run as: cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch> -P WarningsAsErrors.cmake
cmake_minimum_required(VERSION 3.25)

function(configure name)
    set(binary "${WORK_DIR}/${name}")
    file(REMOVE_RECURSE "${binary}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${binary}" -G Ninja -DCMAKE_BUILD_TYPE=Release
                -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DSIXDICE_BUILD_TESTS=OFF -DSIXDICE_BUILD_BENCH=OFF ${ARGN}
        RESULT_VARIABLE result
        OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "configuring ${name} failed: ${errors}")
    endif()
    file(READ "${binary}/compile_commands.json" commands)
    file(REMOVE_RECURSE "${binary}")
    set(commands "${commands}" PARENT_SCOPE)
endfunction()

configure(plain)
if(commands MATCHES "-Werror")
    message(FATAL_ERROR "a plain Release build compiles with -Werror")
endif()
if(NOT commands MATCHES "-Wall")
    message(FATAL_ERROR "a plain Release build compiles without the warnings")
endif()

configure(strict -DSIXDICE_WERROR=ON)
if(NOT commands MATCHES "-Werror")
    message(FATAL_ERROR "SIXDICE_WERROR=ON does not make warnings errors")
endif()

file(READ "${SOURCE_DIR}/CMakePresets.json" presets)
string(JSON werror ERROR_VARIABLE missing GET "${presets}" configurePresets 0 cacheVariables SIXDICE_WERROR)
string(JSON base GET "${presets}" configurePresets 0 name)
if(NOT base STREQUAL "base" OR NOT werror STREQUAL "ON")
    message(FATAL_ERROR "the presets every build inherits do not set SIXDICE_WERROR ON (${missing})")
endif()
