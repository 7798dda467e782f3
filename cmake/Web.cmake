# The libraries of the web build (emscripten): SDL2, Bullet and Recast/Detour compiled from
# Debian's sources by tools/web_deps.sh into a cache outside the repository, the header-only
# libraries straight from the system, WebGL 2 for OpenGL. The targets carry the same names as
# the desktop's packages, so the rest of the build does not tell the two apart.

if(NOT DRIFTWOOD_WEB_DEPS)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tools/web_deps.sh
    OUTPUT_VARIABLE deps_out RESULT_VARIABLE deps_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT deps_rc EQUAL 0)
    message(FATAL_ERROR "tools/web_deps.sh failed")
  endif()
  string(REGEX REPLACE ".*\n" "" deps_out "${deps_out}")
  set(DRIFTWOOD_WEB_DEPS "${deps_out}" CACHE PATH "Prefix of the web build's libraries")
endif()
set(deps ${DRIFTWOOD_WEB_DEPS})
if(NOT EXISTS ${deps}/lib/libSDL2.a OR NOT EXISTS ${deps}/wasm-eh/lib/libgtest.a)
  message(FATAL_ERROR "no web libraries in ${deps} (or no wasm-eh/ GoogleTest); run tools/web_deps.sh")
endif()

# Exceptions: the game catches the JSON library's parse errors. WebAssembly's own exceptions, not
# emscripten's JavaScript ones: no call through JavaScript for every call that may throw, so a
# faster start and a smaller program.
add_compile_options(-fwasm-exceptions)
# libc++ 13 has the coroutine types only in <experimental/coroutine>, which clang 14 marks
# deprecated (see engine/scene/routine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
# emcc's optimising link runs Debian's node modules.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# Tests run under node; fetch is not needed and Debian's node only warns about it.
set(CMAKE_CROSSCOMPILING_EMULATOR node;--no-experimental-fetch CACHE STRING "" FORCE)

# Header-only system libraries: only their own folders, never all of /usr/include.
set(web_includes ${PROJECT_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${web_includes})
file(CREATE_LINK /usr/include/nlohmann ${web_includes}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web_includes})

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${deps}/include/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE
  ${deps}/lib/libBulletDynamics.a ${deps}/lib/libBulletCollision.a ${deps}/lib/libLinearMath.a)

add_library(recastnavigation INTERFACE)
target_include_directories(recastnavigation SYSTEM INTERFACE ${deps}/include/recastnavigation)
target_link_libraries(recastnavigation INTERFACE
  ${deps}/lib/libDetourCrowd.a ${deps}/lib/libDetour.a ${deps}/lib/libRecast.a)

# No threads in the browser build.
add_library(Threads::Threads INTERFACE IMPORTED)

add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE ${deps}/include)
target_link_libraries(SDL2::SDL2 INTERFACE ${deps}/lib/libSDL2.a)
# SDL's audio needs two runtime functions linked in; their names start with '$', which no
# shell quoting survives, so they come from a file.
file(WRITE ${PROJECT_BINARY_DIR}/web-sdl-functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(SDL2::SDL2 INTERFACE
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_BINARY_DIR}/web-sdl-functions.json)

add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_options(OpenGL::GL INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# GoogleTest built with the same exceptions (tools/web_deps.sh puts it in wasm-eh/).
foreach(lib gtest gtest_main gmock)
  add_library(GTest::${lib} INTERFACE IMPORTED)
  target_include_directories(GTest::${lib} SYSTEM INTERFACE ${deps}/wasm-eh/include)
  target_link_libraries(GTest::${lib} INTERFACE ${deps}/wasm-eh/lib/lib${lib}.a)
endforeach()
