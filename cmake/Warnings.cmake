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
# Authored data is read from the source tree unless SIXDICE_ASSETS points elsewhere.
target_compile_definitions(sixdice_options INTERFACE SIXDICE_SOURCE_ASSETS="${PROJECT_SOURCE_DIR}/data")
