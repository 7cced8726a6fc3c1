# The hosts' rooms: one library a folder of host/, named for what it holds, each linking only the
# rooms below it (tests/layering_tests.cpp keeps their includes in the same order). Included by
# CMakeLists.txt for the window, the headless program and the tests, and by host/web/page.cmake,
# which builds the rooms up to live/ for the browser and takes them whole (but for the programs'
# launcher); the rooms after that need libpng, giflib or SDL, which the page does without. Needs cmake/core.cmake.
# Sets HOST_SOURCES, every source of the rooms below the window, for builds that compile them
# again (fuzz/).

# desk16_room(TARGET FOLDER [LIBRARY...]): host/FOLDER/*.cpp as the static library TARGET, linking
# the rooms (and other libraries) named after it; a main.cpp is its program's own, not the room's.
# A static library, so that a program takes from a room only what it calls: the page's first
# program has no script runner, though its room does.
# What differs between operating systems is in files of its own: NAME_posix.cpp is built for
# every system but Windows, NAME_windows.cpp only for Windows. On Windows every room links
# system/, the POSIX calls in Windows terms (host/README.md).
function(desk16_room target folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARGN})
  if(WIN32 AND NOT target STREQUAL desk16_host_system)
    target_link_libraries(${target} PUBLIC desk16_host_system)
  endif()
  set_property(GLOBAL APPEND PROPERTY DESK16_ROOM_SOURCES ${sources})
endfunction()

# Windows only: the POSIX calls in Windows terms, text between UTF-8 and UTF-16, libraries loaded
# at run time; the known folders need shell32 and ole32. Its start-up file (utf8_windows.cpp) and
# desk16w.exe's message box are linked into the programs themselves, as nothing calls them by
# name.
if(WIN32)
  desk16_room(desk16_host_system system shell32 ole32)
  get_target_property(system_sources desk16_host_system SOURCES)
  list(FILTER system_sources EXCLUDE REGEX ".*/(utf8|message_box)_windows\\.cpp$")
  set_target_properties(desk16_host_system PROPERTIES SOURCES "${system_sources}")
endif()
# Written readings of the clock, outside text in a message.
desk16_room(desk16_host_text text desk16_machine)
# Kept files, the data and pictures directories, where a shot may go.
desk16_room(desk16_host_files files desk16_machine)
# The frame every host shows, the pointer drawn in.
desk16_room(desk16_frame frame desk16_machine)
# What the screen says: its text, the announcer, the transcript, speech.
desk16_room(desk16_access access desk16_host_text desk16_host_files desk16_system
            ${CMAKE_DL_LIBS})
# One run of the desktop on a host.
desk16_room(desk16_run run desk16_access desk16_system)
# The programs the Run dialog may start, and their launcher. The page starts no programs: it
# takes from this room only the table's type, which the headless host holds, and none of its code
# (the launcher's calls are a desktop system's); a call into it from the page fails the page's
# link.
if(EMSCRIPTEN)
  add_library(desk16_programs INTERFACE)
  target_link_libraries(desk16_programs INTERFACE desk16_host_text)
else()
  desk16_room(desk16_programs programs desk16_host_text)
endif()
# The script language, its store, the headless host.
desk16_room(desk16_script script desk16_run desk16_programs desk16_frame desk16_host_text)
# The live host, written once for the window and the page, and what it works with: the queues,
# the local clock, the recorder, the keyboard pointer.
desk16_room(desk16_live live desk16_script desk16_access desk16_host_files)

if(EMSCRIPTEN)
  return()
endif()

find_package(Threads REQUIRED)
# Shots and films (libpng, giflib), and the headless steps that write them.
desk16_room(desk16_shots shots desk16_script desk16_access desk16_host_files PNG::PNG GIF::GIF
            Threads::Threads)
get_property(HOST_SOURCES GLOBAL PROPERTY DESK16_ROOM_SOURCES)
# The SDL2 window. SDL is opened with dlopen when a window is wanted, so what needs no SDL
# (--stats, the remembered window) is taken from here by the window tests too.
desk16_room(desk16_window window desk16_live desk16_shots ${CMAKE_DL_LIBS})
# Its headers only: the library is never linked, so a program without SDL2.dll still starts.
target_include_directories(desk16_window PUBLIC
                           $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
# The command line's one table of options: --help, --version and the manual page come from it.
# The version is written only in project().
desk16_room(desk16_program program desk16_host_text)
target_compile_definitions(desk16_program PRIVATE DESK16_VERSION="${PROJECT_VERSION}")
