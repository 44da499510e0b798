# The browser build (emcmake cmake ...; scripts/web.sh sets it up): the same libraries and game
# as natively, Bullet from Debian's source package built for WebAssembly, the window's renderer
# and OpenAL output over WebGL 2 and Web Audio, and the web front end for window, input and loop.
set(SWISH_WEB_BULLET "" CACHE PATH "Bullet built for the web (install prefix)")
set(SWISH_WEB_INCLUDE "" CACHE PATH "folder with the header-only libraries (nlohmann, CLI, stb_truetype.h)")
set(SWISH_WEB_OUT "${CMAKE_BINARY_DIR}/out" CACHE PATH "where the linker's .js, .wasm and .data go")
set(SWISH_WEB_DIST "${CMAKE_BINARY_DIR}/dist" CACHE PATH "the site: hashed, compressed, with page, icons and offline worker")
if(NOT EXISTS "${SWISH_WEB_BULLET}/lib/libBulletDynamics.a" OR NOT EXISTS "${SWISH_WEB_INCLUDE}/nlohmann")
  message(FATAL_ERROR "the web build is set up by scripts/web.sh (SWISH_WEB_BULLET, SWISH_WEB_INCLUDE)")
endif()

# -Wshadow=local is GCC only; clang takes typeid(*uniquePtr) for an expression with side effects.
list(REMOVE_ITEM SWISH_WARNINGS -Wshadow=local)
# The toolchain has only the Coroutines TS; EM_ASM blocks name their arguments $0, $1...
list(APPEND SWISH_WARNINGS -Wno-potentially-evaluated-expression -Wno-deprecated-experimental-coroutine
     -Wno-dollar-in-identifier-extension)

# CLI11 reports bad options by exceptions. WebAssembly's own exceptions (Chromium 95+, Node 17+)
# cost nothing until one is thrown; the JavaScript ones route every call that has a cleanup
# through JavaScript.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# WebAssembly's 128-bit lanes (Chromium 91+, Node 16.4+): the planner flies four launches at once.
# Bulk memory (Chromium 75+, Node 12.5+): a large copy is one instruction, not a call out to
# JavaScript.
add_compile_options(-msimd128 -mbulk-memory)
add_link_options(-mbulk-memory)

# Link-time optimisation, with Bullet built as bitcode too (scripts/web.sh): the engine's calls
# across files and into Bullet inline, about a tenth off a steady-state frame under Node. It
# costs some 4 KB of the compressed download and a slower link.
add_compile_options(-flto)
add_link_options(-flto)

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
set_target_properties(PkgConfig::BULLET PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${SWISH_WEB_BULLET}/include/bullet"
  INTERFACE_LINK_LIBRARIES "${SWISH_WEB_BULLET}/lib/libBulletDynamics.a;${SWISH_WEB_BULLET}/lib/libBulletCollision.a;${SWISH_WEB_BULLET}/lib/libLinearMath.a")
set(BULLET_INCLUDE_DIRS "${SWISH_WEB_BULLET}/include/bullet")
foreach(lib nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${lib} INTERFACE IMPORTED)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${SWISH_WEB_INCLUDE}")
endforeach()

find_program(SWISH_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)  # Debian's, with fontTools

# Called where the native build sets up its window front end.
function(swish_web_front_end)
  set(gl ${CMAKE_SOURCE_DIR}/src/platform/gl)
  file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
  # The GL renderer and the OpenAL output, but not the desktop front end nor the loader of the
  # desktop's OpenAL (the browser build links its own).
  file(GLOB WINDOW_SOURCES CONFIGURE_DEPENDS ${gl}/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/openal/*.cpp)
  list(FILTER WINDOW_SOURCES EXCLUDE REGEX "/OpenAlLibrary\\.cpp$")
  add_library(swish_window STATIC ${WINDOW_SOURCES} ${WEB_SOURCES})
  target_link_libraries(swish_window PUBLIC swish_platform)
  target_compile_options(swish_window PRIVATE ${SWISH_WARNINGS})
  target_link_libraries(swish PRIVATE swish_window)
  target_compile_definitions(swish PRIVATE SWISH_HAS_WINDOW=1)

  # The fonts the renderer opens, cut down to what the game shows and preloaded at the same
  # paths, so the renderer loads them as it does natively.
  file(STRINGS ${gl}/Font.h font_lines REGEX "\"/usr/share/fonts/[^\"]+\\.(ttf|otf)\"")
  file(GLOB scene_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/scenes/*.json)
  set(fonts "")
  set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
  foreach(line ${font_lines})
    string(REGEX MATCH "/usr/share/fonts/[^\"]+" font "${line}")
    if(NOT EXISTS "${font}")
      message(WARNING "${font} is not installed; the web build goes without it")
      continue()
    endif()
    get_filename_component(name ${font} NAME)
    set(out ${CMAKE_BINARY_DIR}/fonts/${name})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
      COMMAND ${SWISH_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web_font_subset.py ${font} ${out} ${scene_files}
      DEPENDS ${font} ${scene_files} ${CMAKE_SOURCE_DIR}/tools/web_font_subset.py
      COMMENT "Subsetting ${name}" VERBATIM)
    list(APPEND fonts ${out})
    list(APPEND preload "SHELL:--preload-file ${out}@${font}")
  endforeach()
  add_custom_target(swish_web_fonts DEPENDS ${fonts})
  add_dependencies(swish swish_web_fonts)

  set(pre ${CMAKE_SOURCE_DIR}/src/platform/web/pre.js)
  set_target_properties(swish PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SWISH_WEB_OUT}
                                         LINK_DEPENDS "${pre};${fonts};${scene_files}")
  target_link_options(swish PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web,node
    -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=ccall -lidbfs.js -lopenal "SHELL:--pre-js ${pre}" ${preload})

  set(page ${CMAKE_SOURCE_DIR}/src/platform/web)
  add_custom_target(swish_web_dist ALL
    COMMAND ${SWISH_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web_package.py ${SWISH_WEB_OUT} ${page} ${SWISH_WEB_DIST}
    DEPENDS swish ${page}/index.html ${page}/sw.js ${CMAKE_SOURCE_DIR}/tools/web_package.py ${CMAKE_SOURCE_DIR}/tools/web_icons.py
    COMMENT "Packing the site into ${SWISH_WEB_DIST}" VERBATIM)
endfunction()
