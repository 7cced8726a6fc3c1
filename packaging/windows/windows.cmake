# The Windows build (cmake/mingw-w64.cmake), laid out as the zip and the installer ship it:
#   desk16.exe    the program for a console: --help, the headless host, and the window
#   desk16w.exe   the same program as a Windows (GUI) program, which the Start menu starts: it
#                 opens no console; a failure it reports is shown in a message box
#   SDL2.dll      loaded when a window is wanted, from beside the program
#   data/         the icon files, found beside the program
#   desk16.ico, README.txt, FIDELITY.txt, docs/, licenses/
# `cmake --install` puts them in CMAKE_INSTALL_PREFIX; scripts/package --windows packs them.
enable_language(RC)
set(DESK16_WINDOWS_OUT ${CMAKE_BINARY_DIR}/windows)
set(DESK16_WINDOWS_ICON ${DESK16_WINDOWS_OUT}/desk16.ico)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${DESK16_WINDOWS_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DESK16_WINDOWS_OUT}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/windows_icon.py
          ${CMAKE_SOURCE_DIR}/data/run.ico ${DESK16_WINDOWS_ICON} 16 32 48 64 128 256
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/windows_icon.py ${CMAKE_SOURCE_DIR}/tools/app_icon.py
          ${CMAKE_SOURCE_DIR}/data/run.ico
  COMMENT "Making the Windows icon from run.ico"
  VERBATIM)
add_custom_target(desk16_windows_icon DEPENDS ${DESK16_WINDOWS_ICON})

set(DESK16_WINDOWS_VERSION ${PROJECT_VERSION}.0)
string(REPLACE "." "," DESK16_WINDOWS_VERSION_COMMAS ${DESK16_WINDOWS_VERSION})
set(DESK16_WINDOWS_MANIFEST ${DESK16_WINDOWS_OUT}/desk16.manifest)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/desk16.manifest ${DESK16_WINDOWS_MANIFEST}
               @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/desk16.rc.in ${DESK16_WINDOWS_OUT}/desk16.rc
               @ONLY)
set_source_files_properties(${DESK16_WINDOWS_OUT}/desk16.rc PROPERTIES
                            OBJECT_DEPENDS "${DESK16_WINDOWS_ICON};${DESK16_WINDOWS_MANIFEST}")

target_sources(desk16 PRIVATE ${DESK16_WINDOWS_OUT}/desk16.rc)
add_dependencies(desk16 desk16_windows_icon)
add_executable(desk16w WIN32 ${CMAKE_SOURCE_DIR}/host/program/main.cpp
               ${CMAKE_SOURCE_DIR}/host/system/utf8_windows.cpp
               ${CMAKE_SOURCE_DIR}/host/system/message_box_windows.cpp
               ${DESK16_WINDOWS_OUT}/desk16.rc)
target_link_libraries(desk16w PRIVATE desk16_program desk16_window)
add_dependencies(desk16w desk16_windows_icon)
set_target_properties(desk16w PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# SDL2.dll and the data beside the programs in the build tree too, so they run from there.
find_file(DESK16_SDL2_DLL SDL2.dll PATH_SUFFIXES bin REQUIRED)
add_custom_command(TARGET desk16 POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${DESK16_SDL2_DLL}
                           ${CMAKE_BINARY_DIR}/SDL2.dll)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/data SYMBOLIC)

install(TARGETS desk16 desk16w RUNTIME DESTINATION .)
install(FILES ${DESK16_SDL2_DLL} ${DESK16_WINDOWS_ICON} DESTINATION .)
file(GLOB DESK16_ICON_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.ico)
install(FILES ${DESK16_ICON_FILES} DESTINATION data)
install(FILES README.md RENAME README.txt DESTINATION .)
install(FILES FIDELITY.md RENAME FIDELITY.txt DESTINATION .)
file(GLOB DESK16_DOC_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${DESK16_DOC_PAGES} DESTINATION docs)
install(FILES debian/copyright RENAME desk16.txt DESTINATION licenses)
install(DIRECTORY ${DESK16_WINDOWS_DEPS}/licenses/ DESTINATION licenses)
# The runtimes linked into the programs: mingw-w64's (its thread library's notice must travel
# with the program) and GCC's (under its runtime library exception).
install(FILES /usr/share/doc/mingw-w64-x86-64-dev/copyright RENAME mingw-w64.txt
        DESTINATION licenses)
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright RENAME gcc-runtime.txt
        DESTINATION licenses)
