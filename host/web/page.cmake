# The desktop as a static web page, built with Emscripten: index.html, page.js, desk16.js and
# desk16.wasm in page/ under the build directory, the icon files packed into the program. Only
# the machine, the desktop, the hosts' rooms up to live/ and the web host are built; the core
# (cmake/core.cmake) and the rooms (cmake/rooms.cmake) are described once for the page and the
# window.

include(${CMAKE_SOURCE_DIR}/cmake/cell_font_tool.cmake)

# The program ends by throwing ProgramEnd, so exceptions must be caught in the browser too.
# Optimised for size: what the page fetches before its first frame is most of its start-up, and
# the desktop's drawing is light (-Oz after the build type's -O3 wins). Optimised across files
# at the link too (-flto): what one file's functions call of another's is inlined or dropped,
# which takes some 6.3 KB off the program gzipped (and puts 0.4 KB on the glue).
add_compile_options(-fexceptions -Oz -flto)

include(${CMAKE_SOURCE_DIR}/cmake/core.cmake)
# The hosts' rooms the page builds, from text/ to live/, each taken whole (cmake/rooms.cmake).
include(${CMAKE_SOURCE_DIR}/cmake/rooms.cmake)

set(PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set(SINGLE_DIR ${CMAKE_BINARY_DIR}/single)
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/*.cpp)
# Showing a script (?play=) needs the headless runner; only one of the page's programs has it.
set(SHOW_SOURCES ${CMAKE_SOURCE_DIR}/host/web/show.cpp ${CMAKE_SOURCE_DIR}/host/web/no_show.cpp)
list(REMOVE_ITEM WEB_SOURCES ${SHOW_SOURCES})
# The web host, compiled once and linked whole into each of the page's programs, over the rooms
# below it: the rooms are static libraries, so each program takes from them only what it calls.
add_library(desk16_web_host OBJECT ${WEB_SOURCES})
target_link_libraries(desk16_web_host PUBLIC desk16_live desk16_run)
# The web host turns every frame into the canvas's pixels, a loop over the whole screen: built
# for speed (-O2), which costs the program some 70 bytes.
set_source_files_properties(${CMAKE_SOURCE_DIR}/host/web/web_host.cpp PROPERTIES COMPILE_OPTIONS
                            -O2)
# The script runner, watch-only, for the program that shows scripts: the headless host of
# host/script/, which touches no files while it only watches.
add_library(desk16_web_show OBJECT ${CMAKE_SOURCE_DIR}/host/web/show.cpp)
target_link_libraries(desk16_web_show PUBLIC desk16_script)
add_library(desk16_web_no_show OBJECT ${CMAKE_SOURCE_DIR}/host/web/no_show.cpp)
target_link_libraries(desk16_web_no_show PUBLIC desk16_system)

# Every wait of the desktop is a poll that suspends the program and lets the browser run: full
# ASYNCIFY, since the event loop reaches the polls through indirect calls too (the mouse driver's
# poll is a std::function), and every call that an exception may pass through goes by the
# glue's invoke_ functions, which ASYNCIFY must assume can reach a poll. What can never reach
# one is left out of it, which saves a quarter of the program's size: parts of the C and C++
# libraries (strings, containers, the file system, errors and exceptions, formatting, the
# allocator, sorting) and of the program (below). A function left out that did reach a poll
# would break the program at that poll, so anything that may (a std::function called, the
# error report, drawing, the machine's devices) stays in. Patterns match the names of the
# program's functions with "*" for any run of characters (spaces and brackets too: names are
# matched as the program's name section spells them); emcc's -sASYNCIFY_ADVISE=1 lists why
# each function is instrumented. Every entry must match a function of each of the page's
# programs, or the link fails (host/web/checked-link): a function renamed out of the list
# would otherwise be instrumented again, unnoticed.
set(PAGE_ASYNCIFY_REMOVE
    std::__2::basic_string* std::__2::_MetaBase* std::__2::to_string*
    std::__2::shared_ptr* std::__2::__shared_ptr* std::__2::allocator_traits*
    std::__2::__allocation_guard* std::__2::__split_buffer* std::__2::__vector_base*
    std::__2::deque* std::__2::__hash_table* std::__2::__next_prime* std::__2::chrono::*
    std::__2::system_error* std::__2::__system_error* std::__2::error_category*
    std::__2::__generic_error_category* std::__2::__do_message* std::__2::__libcpp_refstring*
    std::__2::__throw_* std::terminate* std::runtime_error* std::overflow_error*
    std::out_of_range* std::logic_error* std::length_error* __cxa* __cxxabiv1::*
    printf_core fmt_fp vsnprintf snprintf fputs fwrite strerror __stdio_* __towrite __fwritex
    __overflow emmalloc_*
    # What is said for screen readers and the keyboard pointer: work done between polls.
    host::Announcer* host::ScreenText* host::KeyboardPointer* host::*anonymous*namespace*::Texts*
    host::*anonymous*namespace*::Sentences* host::*anonymous*namespace*::Counted*
    host::web::page::Taskbar*
    # Allocation (its new-handler is an indirect call, and none is ever set), sorting, and the
    # containers of strings, labels and bytes, which call nothing of the program's but the
    # element types' own members.
    operator*new* __dynamic_cast *std::__2::__sort* *std::__2::__insertion_sort*
    *std::__2::sort<*>* std::__2::vector<std::__2::basic_string*>* std::__2::vector<host::*>*
    std::__2::vector<unsigned*>* std::__2::map<std::__2::basic_string*>*
    std::__2::__tree<std::__2::__value_type<std::__2::basic_string*>*>*
    std::__2::__tree<std::__2::__value_type<platform::SaveBuffer*>*>*
    std::__2::unique_ptr<std::__2::__tree_node*>* std::__2::unique_ptr<std::__2::__hash_node*>*
    std::__2::pair<std::__2::__hash_map_iterator*>*
    std::__2::enable_if<__is_cpp17_forward_iterator<std::__2::basic_string*>*>*
    std::__2::operator==* *std::__2::__fs::*
    # The machine's one instance; reading, parsing and failing to open files (the report itself
    # is a poll, and stays in); the clock's text.
    platform::TheMachine* platform::*anonymous*namespace*::OpenFailure*
    platform::*anonymous*namespace*::ParseDecimal* platform::ItemValue*
    *anonymous*namespace*::TwelveHourText*
    # The page's own work between polls: the recording, the screenshot, the keys queued, the
    # browser's events and the clock.
    host::Recorder* host::KeyQueue* host::web::*anonymous*namespace*::WebHost::Capture*
    std::__2::__function::__func<host::LiveHost::TakeInput*>*
    host::web::*anonymous*namespace*::OnKeyDown* host::web::*anonymous*namespace*::TheHost*
    host::HostClock* host::web::ClockParameter* desk16_*
    # The live host's work between rests: taking the input (the page's arrives by callbacks),
    # presenting, the clock, what ends a run, and its making.
    host::LiveHost::TakeInput* host::LiveHost::Present* host::LiveHost::SetClock*
    host::LiveHost::EndsNow* host::LiveHost::MsToDue* host::LiveHost::TurnDue*
    host::LiveHost::StartAfresh* host::LiveHost::LiveHost* host::ScreenAtPoll*
    host::web::*anonymous*namespace*::WebHost::Start*
    # The input the page's callbacks hand the live host, between its rests.
    host::LiveHost::Buttons* host::LiveHost::PointerKey* host::LiveHost::PointAt*
    host::web::*anonymous*namespace*::WebHost::Key*)
list(TRANSFORM PAGE_ASYNCIFY_REMOVE PREPEND "'")
list(TRANSFORM PAGE_ASYNCIFY_REMOVE APPEND "'")
string(JOIN "," PAGE_ASYNCIFY_REMOVE ${PAGE_ASYNCIFY_REMOVE})
# Memory grows as needed: an icon file is read whole, however large. emmalloc is the smaller
# allocator; the desktop allocates little.
# A function with one caller is inlined into it only when small (at most 100 bytes): inlined
# into a poll's caller, a large one would be instrumented with it. 64-bit integers pass between
# the program and the page's JavaScript as BigInts (every engine the page runs in has them),
# which spares the glue and the program their 32-bit halves. The glue reads only the Module
# fields that page.js sets (it ignores any other: one that page.js comes to set goes here too).
# Text from the program is decoded by the browser's TextDecoder alone (every engine the page runs
# in has it), which spares the glue its own decoder.
set(PAGE_LINK_OPTIONS -Oz -flto -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sBINARYEN_EXTRA_PASSES=-ocimfs=100
    "-sASYNCIFY_REMOVE=[${PAGE_ASYNCIFY_REMOVE}]" -sMALLOC=emmalloc -sENVIRONMENT=web
    -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1 -sWASM_BIGINT=1 -sTEXTDECODER=2
    "-sINCOMING_MODULE_JS_API=[arguments,print,printErr,onAbort,instantiateWasm,preRun]")

# The icon files, at /data in the program's file system; the web host starts in /data.
file(GLOB ICON_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.ico)
foreach(icon ${ICON_FILES})
  get_filename_component(icon_name ${icon} NAME)
  list(APPEND PAGE_LINK_OPTIONS "SHELL:--embed-file ${icon}@/data/${icon_name}")
endforeach()

# The page's scripts and the programs' glue are minified by terser (Debian's; Debian's
# Emscripten has no closure compiler): compressed, local names shortened, the names the page,
# the program and the tests share (Module, FS, HEAPU8, desk16Page...) kept as they are. Its
# modules are Debian's, which a node other than Debian's finds only through NODE_PATH.
find_program(DESK16_TERSER terser REQUIRED)
find_program(DESK16_NODE NAMES node nodejs REQUIRED)
set(TERSER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${DESK16_TERSER})
# The glue is one script of top-level names, which no other script uses but Module (the page
# sets it, the glue reads it) and FS (the program's file system, which the browser tests reach):
# every other top-level name is shortened too, and what nothing calls dropped, in two passes.
# Some 1.9 KB less gzipped than names kept.
set(GLUE_TERSER_OPTIONS --compress passes=2 --toplevel --mangle reserved=[Module,FS])

# Binaryen's optimiser, which emcc itself runs (Debian's emscripten depends on binaryen). Its
# passes as the link's: -Oz, a function with one caller inlined only when small, the program's
# features those of the link (the first version of WebAssembly).
find_program(DESK16_WASM_OPT wasm-opt REQUIRED)
set(PAGE_WASM_OPT_PASSES -Oz -ocimfs=100 --converge --mvp-features)

# desk16_page_program(TARGET NAME DIR SHOW): DIR/NAME.js and its program, DIR/NAME.wasm, with
# the script runner (SHOW desk16_web_show) or without it (desk16_web_no_show).
function(desk16_page_program target name dir show)
  add_executable(${target})
  target_link_libraries(${target} PRIVATE desk16_web_host ${show})
  # The link fails when an entry of PAGE_ASYNCIFY_REMOVE matches none of the program's functions
  # (host/web/checked-link).
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX ".js"
                        RUNTIME_OUTPUT_DIRECTORY ${dir}
                        RULE_LAUNCH_LINK ${CMAKE_SOURCE_DIR}/host/web/checked-link)
  target_link_options(${target} PRIVATE ${PAGE_LINK_OPTIONS})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ICON_FILES})
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${TERSER} ${dir}/${name}.js ${GLUE_TERSER_OPTIONS} -o ${dir}/${name}.js
                     VERBATIM)
  # The program optimised once more after the link, its ASYNCIFY instrumentation in place:
  # some 0.8 KB less gzipped.
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${DESK16_WASM_OPT} ${dir}/${name}.wasm ${PAGE_WASM_OPT_PASSES}
                             -o ${dir}/${name}.wasm
                     VERBATIM)
endfunction()

# The page loads one of two programs, by its URL (page.js): desk16.js, all that the page needs
# but showing a script, so that the first frame fetches as little as it can; and desk16-play.js,
# the same with the script runner, for ?play=.
desk16_page_program(desk16 desk16 ${PAGE_DIR} desk16_web_no_show)
desk16_page_program(desk16_play desk16-play ${PAGE_DIR} desk16_web_show)

# The page as one file, single/desk16.html: the page as it is fetched (index.html minified, its
# scripts) and the page's first program (desk16.wasm with the icon files, and its script) inside
# it, so that it runs opened from a file, where a page may fetch nothing. Such a page has no site
# to fetch a script to show from, so the program with the script runner stays out.
add_custom_command(
  OUTPUT ${SINGLE_DIR}/desk16.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SINGLE_DIR}
  COMMAND ${DESK16_NODE} ${CMAKE_SOURCE_DIR}/host/web/single_file.mjs
          ${PAGE_DIR}/index.html ${PAGE_DIR}/page.js ${PAGE_DIR}/desk16.js
          ${PAGE_DIR}/desk16.wasm ${PAGE_DIR}/capture.js ${SINGLE_DIR}/desk16.html
  DEPENDS desk16 ${PAGE_DIR}/index.html ${PAGE_DIR}/page.js
          ${PAGE_DIR}/capture.js ${CMAKE_SOURCE_DIR}/host/web/single_file.mjs
  COMMENT "Building the page as one file, ${SINGLE_DIR}/desk16.html"
  VERBATIM)
add_custom_target(desk16_single_file ALL DEPENDS ${SINGLE_DIR}/desk16.html)

foreach(page_file manifest.webmanifest sw.js)
  configure_file(${CMAKE_SOURCE_DIR}/host/web/${page_file} ${PAGE_DIR}/${page_file} COPYONLY)
endforeach()
# The page as it is fetched: its style sheet and spaces minified (some 0.4 KB less gzipped).
add_custom_command(
  OUTPUT ${PAGE_DIR}/index.html
  COMMAND ${DESK16_NODE} ${CMAKE_SOURCE_DIR}/host/web/minify_html.mjs
          ${CMAKE_SOURCE_DIR}/host/web/index.html ${PAGE_DIR}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/host/web/minify_html.mjs ${CMAKE_SOURCE_DIR}/host/web/index.html
  COMMENT "The page's index.html, minified"
  VERBATIM)
# The page's scripts as the page fetches them: minified.
foreach(script page.js capture.js)
  add_custom_command(
    OUTPUT ${PAGE_DIR}/${script}
    COMMAND ${TERSER} ${CMAKE_SOURCE_DIR}/host/web/${script} --compress --mangle
            -o ${PAGE_DIR}/${script}
    DEPENDS ${CMAKE_SOURCE_DIR}/host/web/${script}
    COMMENT "The page's ${script}, minified"
    VERBATIM)
endforeach()
add_custom_target(desk16_page_script ALL DEPENDS ${PAGE_DIR}/index.html ${PAGE_DIR}/page.js
                  ${PAGE_DIR}/capture.js)
# The scripts are made once, by their own target, before the one file takes them.
add_dependencies(desk16_single_file desk16_page_script)

# The app icons the manifest names: the window's application icon (run.ico by whole factors).
find_program(DESK16_PYTHON NAMES python3 REQUIRED)
set(APP_ICON_DIR ${CMAKE_BINARY_DIR}/app-icons)
add_custom_command(
  OUTPUT ${PAGE_DIR}/icon-192.png ${PAGE_DIR}/icon-512.png
  COMMAND ${DESK16_PYTHON} ${CMAKE_SOURCE_DIR}/tools/app_icon.py ${CMAKE_SOURCE_DIR}/data/run.ico
          ${APP_ICON_DIR} desk16 192 512
  COMMAND ${CMAKE_COMMAND} -E copy ${APP_ICON_DIR}/192x192/apps/desk16.png ${PAGE_DIR}/icon-192.png
  COMMAND ${CMAKE_COMMAND} -E copy ${APP_ICON_DIR}/512x512/apps/desk16.png ${PAGE_DIR}/icon-512.png
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/app_icon.py ${CMAKE_SOURCE_DIR}/tools/icons.py
          ${CMAKE_SOURCE_DIR}/data/run.ico
  COMMENT "Making the page's app icons from run.ico"
  VERBATIM)
set(APP_ICONS ${PAGE_DIR}/icon-192.png ${PAGE_DIR}/icon-512.png)
add_custom_target(desk16_app_icons ALL DEPENDS ${APP_ICONS})

# Each larger file of the page also compressed beside it (FILE.gz, FILE.br), for servers that
# send those in place of the plain file (scripts/serve-web does).
set(PAGE_COMPRESSED index.html page.js capture.js sw.js manifest.webmanifest desk16.js desk16.wasm
    desk16-play.js desk16-play.wasm)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/page-compressed.stamp
  COMMAND ${DESK16_NODE} ${CMAKE_SOURCE_DIR}/host/web/compress.mjs ${PAGE_DIR} ${PAGE_COMPRESSED}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page-compressed.stamp
  # The programs' targets stand for their .js and .wasm.
  DEPENDS ${CMAKE_SOURCE_DIR}/host/web/compress.mjs ${PAGE_DIR}/index.html
          ${CMAKE_SOURCE_DIR}/host/web/sw.js ${CMAKE_SOURCE_DIR}/host/web/manifest.webmanifest
          ${PAGE_DIR}/page.js ${PAGE_DIR}/capture.js desk16 desk16_play
  COMMENT "Compressing the page's larger files beside them (.gz, .br)"
  VERBATIM)
add_custom_target(desk16_page_compressed ALL DEPENDS ${CMAKE_BINARY_DIR}/page-compressed.stamp)
