# The game's logic built to WebAssembly for Node (configure with emcmake cmake -DRINGSIP_WEB=ON):
# the headless program `ringsip-node.js`, which runs scenario scripts, the headless demo and the
# auto-player's checks as the desktop program does. No window, sound or network: the desktop
# libraries are left out; SQLite is compiled from its amalgamation (scripts/install-deps puts it
# in RINGSIP_WEB_SQLITE_DIR), OpenSSL's few calls run on Node's crypto module
# (platform/web/NodeCrypto.cpp) and the web client's transport answers "no network"
# (platform/web/OfflineCurl.cpp). Nothing is downloaded while building.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "RINGSIP_WEB builds with emscripten: configure with emcmake cmake -DRINGSIP_WEB=ON")
endif()
enable_language(C)

set(RINGSIP_WEB_SQLITE_DIR "$ENV{HOME}/.cache/ringsip-web/sqlite3" CACHE PATH
    "Folder holding SQLite's amalgamation (sqlite3.c, sqlite3.h)")
if(NOT EXISTS "${RINGSIP_WEB_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "SQLite's amalgamation not found in ${RINGSIP_WEB_SQLITE_DIR} (scripts/install-deps puts it there)")
endif()

# Header-only libraries of the host (JSON, fmt) without the rest of the host's include folder.
set(web_inc ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${web_inc})
foreach(lib nlohmann fmt)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} not found (scripts/install-deps installs it)")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${web_inc}/${lib} SYMBOLIC)
endforeach()

add_library(ringsip_web_sqlite STATIC ${RINGSIP_WEB_SQLITE_DIR}/sqlite3.c)
target_include_directories(ringsip_web_sqlite SYSTEM PUBLIC ${RINGSIP_WEB_SQLITE_DIR})
target_compile_definitions(ringsip_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
                           SQLITE_DEFAULT_MEMSTATUS=0)
target_compile_options(ringsip_web_sqlite PRIVATE -w)

set(web_dirs engine kit core stage flow ui services effects art look scene app harness)
set(web_srcs)
foreach(d ${web_dirs})
  file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
  list(FILTER s EXCLUDE REGEX ".*/app/main\\.cpp$")
  list(APPEND web_srcs ${s})
endforeach()
# platform/web/*.cpp serve both WebAssembly programs; platform/web/node/ only the Node one, and
# platform/web/browser/ only the page's.
file(GLOB web_platform CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
file(GLOB web_node_platform CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/node/*.cpp)
# What every front end's device keeps the same (links, languages), for both programs.
file(GLOB web_common_platform CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/common/*.cpp)
list(APPEND web_platform ${web_common_platform})

# The game once, for the program and its tests.
add_library(ringsip_web_game STATIC ${web_srcs} ${web_platform})
target_include_directories(ringsip_web_game BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/platform/web/shim)
target_include_directories(ringsip_web_game PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(ringsip_web_game SYSTEM PUBLIC ${web_inc})
target_compile_definitions(ringsip_web_game PUBLIC FMT_HEADER_ONLY=1 RINGSIP_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets")
# clang's spelling of the desktop build's warnings.
set(web_warnings ${RINGSIP_WARNINGS})
list(TRANSFORM web_warnings REPLACE "^-Wshadow=local$" "-Wshadow-uncaptured-local")
# clang also warns of a char as an array index (the stage parser's constant tables), of constants
# and fields that only the desktop build's code paths read, and of the shims' own means.
list(APPEND web_warnings -Wno-char-subscripts -Wno-unused-const-variable -Wno-unused-private-field
     -Wno-gnu-include-next -Wno-deprecated-experimental-coroutine)
target_compile_options(ringsip_web_game PRIVATE ${web_warnings})
target_compile_options(ringsip_web_game PUBLIC -fexceptions)
target_link_libraries(ringsip_web_game PUBLIC ringsip_web_sqlite)
# Node's own file system (assets, scripts, save files), a heap that grows, the exit code of main,
# and the WebAssembly inside the script (Node 18 and later would try to fetch a file beside it).
set(web_link -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sSINGLE_FILE=1 -fexceptions)

# Objects, not an archive: the crypto calls in JavaScript (EM_JS) would not pull their file out of one.
add_library(ringsip_web_node_platform OBJECT ${web_node_platform})
target_compile_options(ringsip_web_node_platform PRIVATE ${web_warnings})
target_link_libraries(ringsip_web_node_platform PUBLIC ringsip_web_game)

add_executable(ringsip-node ${CMAKE_SOURCE_DIR}/web/main.cpp)
set_target_properties(ringsip-node PROPERTIES SUFFIX ".js")
target_compile_options(ringsip-node PRIVATE ${web_warnings})
target_link_libraries(ringsip-node PRIVATE ringsip_web_game ringsip_web_node_platform)
target_link_options(ringsip-node PRIVATE ${web_link})

# The tests of what differs under Node (its platform code, the digests, the number parsing and the
# maths that now run on emscripten's libraries), on GoogleTest built from the sources Debian ships.
set(RINGSIP_WEB_GTEST_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources")
if(EXISTS ${RINGSIP_WEB_GTEST_DIR}/src/gtest-all.cc)
  add_library(ringsip_web_gtest STATIC ${RINGSIP_WEB_GTEST_DIR}/src/gtest-all.cc ${RINGSIP_WEB_GTEST_DIR}/src/gtest_main.cc)
  target_include_directories(ringsip_web_gtest SYSTEM PUBLIC ${RINGSIP_WEB_GTEST_DIR}/include)
  target_include_directories(ringsip_web_gtest PRIVATE ${RINGSIP_WEB_GTEST_DIR})
  target_compile_options(ringsip_web_gtest PUBLIC -fexceptions)
  file(GLOB web_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/tests/*.cpp)
  foreach(t smart_player_prefs_test json_reader_test stage_parser_test engine_math_test)
    list(APPEND web_tests ${CMAKE_SOURCE_DIR}/tests/${t}.cpp)
  endforeach()
  # The page's options (web/tests/page_options_test.cpp).
  list(APPEND web_tests ${CMAKE_SOURCE_DIR}/web/PageOptions.cpp)
  add_executable(ringsip-node-tests ${web_tests})
  set_target_properties(ringsip-node-tests PROPERTIES SUFFIX ".js")
  target_compile_options(ringsip-node-tests PRIVATE ${web_warnings})
  target_compile_definitions(ringsip-node-tests PRIVATE RINGSIP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(ringsip-node-tests PRIVATE ringsip_web_game ringsip_web_node_platform ringsip_web_gtest)
  target_link_options(ringsip-node-tests PRIVATE ${web_link})
else()
  message(STATUS "GoogleTest's sources not found in ${RINGSIP_WEB_GTEST_DIR}: no ringsip-node-tests.js")
endif()

# The game in a browser page: ringsip.js, ringsip.wasm and ringsip.data (the assets, packed) for
# the page in platform/web/browser/page/. The frame is drawn on the CPU by the desktop's software
# renderer (platform/soft/, on one thread, its SSE2 loops on WebAssembly's SIMD, the same pixels
# as the desktop's) and put on a canvas. The page's JavaScript libraries are every file of
# platform/web/browser/js/.
file(GLOB web_soft CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/soft/*.cpp)
file(GLOB web_browser_platform CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/browser/*.cpp)
file(GLOB web_browser_js CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/browser/js/*.js)
add_library(ringsip_web_browser_platform STATIC ${web_soft} ${web_browser_platform})
target_compile_options(ringsip_web_browser_platform PRIVATE ${web_warnings})
# The drawing's SSE2 loops on WebAssembly's SIMD (emscripten maps the intrinsics), with clang's
# own vectorisers off (clang 14's vectorised loops drop most of a frame's shapes); copies as
# memory.copy, not a call out to JavaScript for each row.
target_compile_options(ringsip_web_browser_platform PRIVATE -msimd128 -msse2 -fno-vectorize -fno-slp-vectorize
                       -mbulk-memory)
target_link_libraries(ringsip_web_browser_platform PUBLIC ringsip_web_game)

add_executable(ringsip-web ${CMAKE_SOURCE_DIR}/web/page_main.cpp ${CMAKE_SOURCE_DIR}/web/PageOptions.cpp)
set_target_properties(ringsip-web PROPERTIES OUTPUT_NAME ringsip SUFFIX ".js"
                      LINK_DEPENDS "${web_browser_js}")
target_compile_options(ringsip-web PRIVATE ${web_warnings})
target_link_libraries(ringsip-web PRIVATE ringsip_web_browser_platform ringsip_web_game)
# The page starts with the memory its game holds once the first stages have been played (the text
# cache full, every picture painted), so that it does not grow it in steps while they are.
set(web_page_link -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sEXIT_RUNTIME=0 -fexceptions
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
foreach(js ${web_browser_js})
  list(APPEND web_page_link "SHELL:--js-library ${js}")
endforeach()
target_link_options(ringsip-web PRIVATE ${web_page_link})

# SHA-1 and AES in the page come from the npm packages @noble/hashes and @noble/ciphers (pinned by
# scripts/install-deps): only the ES modules they need, copied beside the page under noble/, with
# their licences, and page/ringsip-crypto.js, which loads them before the game starts. The page
# program's copy goes to the build folder (noble/), which scripts/web-site puts beside the page.
set(RINGSIP_WEB_NPM_DIR "$ENV{HOME}/.cache/ringsip-web/npm/node_modules" CACHE PATH
    "Folder holding the npm packages of the browser build (scripts/install-deps puts them there)")
set(web_noble_files hashes/legacy.js hashes/_md.js hashes/_u64.js hashes/utils.js hashes/LICENSE
    ciphers/aes.js ciphers/_polyval.js ciphers/utils.js ciphers/LICENSE)
# Copies them into `dir` after `target` is built.
function(ringsip_web_page_crypto target dir)
  foreach(f ${web_noble_files})
    if(NOT EXISTS ${RINGSIP_WEB_NPM_DIR}/@noble/${f})
      message(FATAL_ERROR "${RINGSIP_WEB_NPM_DIR}/@noble/${f} not found (scripts/install-deps puts it there)")
    endif()
    get_filename_component(sub ${f} DIRECTORY)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/noble/${sub}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${RINGSIP_WEB_NPM_DIR}/@noble/${f} ${dir}/noble/${f})
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
                     ${CMAKE_SOURCE_DIR}/platform/web/browser/page/ringsip-crypto.js ${dir}/ringsip-crypto.js)
endfunction()

# The page platform's tests, run in headless Chromium (web/tests/browser/run-tests): the crypto
# against the desktop's answers, the save on localStorage, the web client on fetch. They wait for
# the browser with emscripten_sleep, hence Asyncify (in this program only).
if(TARGET ringsip_web_gtest)
  set(web_browser_test_dir ${CMAKE_BINARY_DIR}/browser-tests)
  file(GLOB web_browser_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/tests/browser/*.cpp)
  add_executable(ringsip-browser-tests ${web_browser_tests} ${CMAKE_SOURCE_DIR}/web/tests/crypto_test.cpp
                 ${CMAKE_SOURCE_DIR}/tests/smart_player_prefs_test.cpp)
  set_target_properties(ringsip-browser-tests PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${web_browser_test_dir})
  target_compile_options(ringsip-browser-tests PRIVATE ${web_warnings})
  target_include_directories(ringsip-browser-tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(ringsip-browser-tests PRIVATE ringsip_web_browser_platform ringsip_web_game ringsip_web_gtest)
  set_target_properties(ringsip-browser-tests PROPERTIES LINK_DEPENDS "${web_browser_js}")
  set(web_browser_test_link -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
      -sEXIT_RUNTIME=1 -fexceptions
      "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/assets/settings.json@${CMAKE_SOURCE_DIR}/assets/settings.json")
  foreach(js ${web_browser_js})
    list(APPEND web_browser_test_link "SHELL:--js-library ${js}")
  endforeach()
  target_link_options(ringsip-browser-tests PRIVATE ${web_browser_test_link})
  ringsip_web_page_crypto(ringsip-browser-tests ${web_browser_test_dir})
  add_custom_command(TARGET ringsip-browser-tests POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
                     ${CMAKE_SOURCE_DIR}/web/tests/browser/index.html ${web_browser_test_dir}/index.html)
endif()
ringsip_web_page_crypto(ringsip-web ${CMAKE_BINARY_DIR})
# The page's fonts (fonts/ beside ringsip.js): the desktop's faces cut down to what the game
# writes (scripts/web-fonts), so the page's glyphs and widths are the window's.
file(GLOB web_lang_tables CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/lang/str*)
set(web_fonts ${CMAKE_BINARY_DIR}/fonts/ringsip-text.ttf ${CMAKE_BINARY_DIR}/fonts/ringsip-digits.ttf)
add_custom_command(OUTPUT ${web_fonts}
                   COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-fonts ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/fonts
                   DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web-fonts ${web_lang_tables}
                   COMMENT "The page's fonts" VERBATIM)
add_custom_target(ringsip-web-fonts DEPENDS ${web_fonts})
add_dependencies(ringsip-web ringsip-web-fonts)
