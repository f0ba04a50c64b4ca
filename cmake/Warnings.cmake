# Every target of ours links this: warnings (errors under SIXDICE_WERROR), sanitizers when asked.
add_library(sixdice_options INTERFACE)
target_compile_options(sixdice_options INTERFACE -Wall -Wextra -Wpedantic)
if(SIXDICE_WERROR)
    target_compile_options(sixdice_options INTERFACE -Werror)
endif()
if(SIXDICE_SANITIZE)
    target_compile_options(sixdice_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=all)
    target_link_options(sixdice_options INTERFACE -fsanitize=address,undefined)
endif()
if(SIXDICE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "SIXDICE_FUZZ needs clang: configure with the fuzz preset")
    endif()
    target_compile_options(sixdice_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
# Authored data is read from the source tree unless SIXDICE_ASSETS points elsewhere; a page reads the
# copy preloaded into its file system.
if(EMSCRIPTEN)
    target_compile_definitions(sixdice_options INTERFACE SIXDICE_SOURCE_ASSETS="/assets")
    # Bad data files are caught as exceptions; Emscripten only catches them when asked.
    target_compile_options(sixdice_options INTERFACE -fexceptions)
    # What Emscripten's libc++ 13 lacks of C++20.
    target_include_directories(sixdice_options SYSTEM BEFORE INTERFACE ${PROJECT_SOURCE_DIR}/src/platform/web_compat)
    # Those coroutines are std::experimental's to the compiler, which says so on every use.
    target_compile_options(sixdice_options INTERFACE -Wno-deprecated-experimental-coroutine)
    target_link_options(sixdice_options INTERFACE -fexceptions)
else()
    target_compile_definitions(sixdice_options INTERFACE SIXDICE_SOURCE_ASSETS="${PROJECT_SOURCE_DIR}/data")
endif()
