# The browser build's libraries, built from Debian's source packages by scripts/build-web-deps into
# SIXDICE_WEB_DEPS. They get the target names the desktop build finds through pkg-config and CMake, so the
# per-target files name one set of targets.
set(SIXDICE_WEB_DEPS "$ENV{HOME}/.cache/sixdice-web/current" CACHE PATH "Prefix of the browser build's libraries")
if(NOT EXISTS "${SIXDICE_WEB_DEPS}/lib/libSDL2.a")
    message(FATAL_ERROR "No browser libraries in ${SIXDICE_WEB_DEPS}: run scripts/install-deps --web")
endif()
get_filename_component(SIXDICE_WEB_DEPS "${SIXDICE_WEB_DEPS}" REALPATH)
list(APPEND CMAKE_FIND_ROOT_PATH "${SIXDICE_WEB_DEPS}")

function(sixdice_web_library target)
    cmake_parse_arguments(arg "" "" "LIBS;INCLUDES;LINK_OPTIONS" ${ARGN})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set(libs)
    foreach(lib IN LISTS arg_LIBS)
        list(APPEND libs "${SIXDICE_WEB_DEPS}/lib/lib${lib}.a")
    endforeach()
    set(includes)
    foreach(dir IN LISTS arg_INCLUDES)
        list(APPEND includes "${SIXDICE_WEB_DEPS}/include/${dir}")
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}"
                                               INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                               INTERFACE_LINK_OPTIONS "${arg_LINK_OPTIONS}")
endfunction()

# SDL's own headers first: Emscripten's sysroot carries SDL 1's under the same names.
sixdice_web_library(SDL2::SDL2 LIBS SDL2 INCLUDES SDL2 .)
sixdice_web_library(PkgConfig::SDL2 LIBS SDL2 INCLUDES SDL2 .)
sixdice_web_library(web_freetype LIBS freetype INCLUDES freetype2)
sixdice_web_library(PkgConfig::SDL2_TTF LIBS SDL2_ttf INCLUDES SDL2)
set_property(TARGET PkgConfig::SDL2_TTF APPEND PROPERTY INTERFACE_LINK_LIBRARIES web_freetype SDL2::SDL2)
sixdice_web_library(SDL2_mixer::SDL2_mixer LIBS SDL2_mixer INCLUDES SDL2)
set_property(TARGET SDL2_mixer::SDL2_mixer APPEND PROPERTY INTERFACE_LINK_LIBRARIES SDL2::SDL2)
sixdice_web_library(PNG::PNG LIBS png16 z INCLUDES .)
sixdice_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath INCLUDES bullet)
# OpenGL ES 3.0 is WebGL 2.
sixdice_web_library(PkgConfig::GLESV2 LINK_OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Header-only libraries come from Debian's packages of the host. Their folders are linked one by one
# into the build, so that the host's own C library headers never come before Emscripten's.
set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${host_headers}")
foreach(dir nlohmann glm CLI)
    if(NOT EXISTS "/usr/include/${dir}")
        message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
    endif()
    file(CREATE_LINK "/usr/include/${dir}" "${host_headers}/${dir}" SYMBOLIC)
endforeach()
foreach(target nlohmann_json::nlohmann_json glm::glm CLI11::CLI11)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${host_headers}")
endforeach()
