# The browser build (emcmake cmake, from scripts/web-build): what differs from the native one.
# The libraries are ours, built by scripts/web-deps into a prefix that CMAKE_PREFIX_PATH and
# CMAKE_FIND_ROOT_PATH name; pkg-config finds them through EM_PKG_CONFIG_PATH.

# C++ exceptions are caught: the frame's safety net and the content parsers rely on it.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Every library is static, so pkg-config must also list what each one needs (vorbisfile under
# SDL2_mixer, freetype under SDL2_ttf).
set(PKG_CONFIG_ARGN --static)

# Static-only SDL2_image and SDL2_ttf export just their "-static" targets.
find_package(SDL2 REQUIRED)
foreach(lib SDL2_image SDL2_ttf)
  find_package(${lib} REQUIRED)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()

# The game as NAME.js + NAME.wasm. The page, the data packages and the service worker are put
# beside them by scripts/web-build; web/pre.js (inside the module) keeps the data folder in IndexedDB.
function(td_web_executable target)
  set(pre ${PROJECT_SOURCE_DIR}/web/pre.js)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${pre})
  target_link_options(${target} PRIVATE
    "SHELL:--pre-js ${pre}"
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728
    -sENVIRONMENT=web
    -sEXIT_RUNTIME=0
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    -sMIN_WEBGL_VERSION=1
    -sMAX_WEBGL_VERSION=2
    # SDL's renderer uses no WebGL extension: asking the browser for each of them cost a phone's
    # start-up about 0.2 s.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    # SDL's audio resumes the browser's audio context on the first touch (read from a file: the
    # shell would eat the dollars).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library-funcs.json"
    # The data packages (emscripten's file_packager) and the page use these.
    "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','addRunDependency','removeRunDependency','FS_createPath','FS_createDataFile','FS_createPreloadedFile']")
endfunction()
