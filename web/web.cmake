# What the browser build does differently from the desktop's: included by the top-level
# CMakeLists.txt under emscripten (scripts/build_web.sh sets the toolchain and the sysroot up).

set(WB_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
if(NOT WB_WEB_SITE_DIR)
  set(WB_WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site)
endif()
# The data files are packed into index.data and appear under this folder at run time.
set(WB_ASSET_DIR /assets)

# The download is most of the start: sized for it (-Oz rather than -O3), with link-time
# optimisation across the game's files, which drops what no path reaches, and the small
# allocator (play takes nothing from the heap, so its speed does not matter).
string(REPLACE "-O3" "-Oz" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
string(REPLACE "-O3" "-Oz" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
add_compile_options(-flto)
add_link_options(-flto -Oz -sMALLOC=emmalloc)

# The engine reports a component's failure by exception, so they must work here too.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

# stb is header-only; the web sysroot holds its headers. WebGL comes with the toolchain.
find_path(WB_STB_INCLUDE stb/stb_image_write.h REQUIRED)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB INTERFACE ${WB_STB_INCLUDE}/stb)
set(GLESV2_LIB "")
set(EGL_LIB "")

# Turns the game's executable into the site: index.html, index.js, index.wasm, index.data, and
# what web/finish_site.py adds (icons, manifest, service worker).
function(wb_web_site target)
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set(page ${WB_WEB_DIR}/shell.html ${WB_WEB_DIR}/page.js ${WB_WEB_DIR}/storage.js
      ${WB_WEB_DIR}/sw.js ${WB_WEB_DIR}/finish_site.py)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # The data as downloaded: the assets with their .json files minified (web/pack_data.py).
  set(data ${CMAKE_BINARY_DIR}/web-data)
  add_custom_command(OUTPUT ${data}.stamp
    COMMAND ${Python3_EXECUTABLE} ${WB_WEB_DIR}/pack_data.py ${CMAKE_SOURCE_DIR}/assets ${data}
    COMMAND ${CMAKE_COMMAND} -E touch ${data}.stamp
    DEPENDS ${assets} ${WB_WEB_DIR}/pack_data.py
    VERBATIM)
  add_custom_target(${target}_data DEPENDS ${data}.stamp)
  add_dependencies(${target} ${target}_data)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME index
    SUFFIX .html
    RUNTIME_OUTPUT_DIRECTORY ${WB_WEB_SITE_DIR}
    LINK_DEPENDS "${page};${data}.stamp")
  target_link_options(${target} PRIVATE
    "SHELL:--shell-file ${WB_WEB_DIR}/shell.html"
    "SHELL:--js-library ${WB_WEB_DIR}/page.js"
    "SHELL:--pre-js ${WB_WEB_DIR}/storage.js"
    "SHELL:--preload-file ${data}@/assets"
    -lidbfs.js
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=1
    -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1
    -sMINIFY_HTML=0)
  # The icons, the manifest and the offline worker, made from what was just linked.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${WB_WEB_DIR}/finish_site.py ${CMAKE_SOURCE_DIR}/assets
            ${WB_WEB_SITE_DIR}
    VERBATIM)
endfunction()
