# What an installed desk16 is made of, built into the build tree and installed with
# `cmake --install` (CMAKE_INSTALL_PREFIX and DESTDIR honoured, GNU directories):
#   bin/desk16
#   share/desk16/*.ico                       the icon files, found from bin/ as ../share/desk16
#   share/applications/ID.desktop            the menu entry
#   share/metainfo/ID.metainfo.xml           AppStream metadata, with a screenshot the program makes
#   share/icons/hicolor/NxN/apps/ID.png      the application icon, 16 to 256, from run.ico
#   share/man/man1/desk16.1, man5/desk16-script.5
#   share/doc/desk16/examples/tour.script     the example script the manual's EXAMPLES play
#   share/doc/desk16/README.md, FIDELITY.md, docs/*.md   the README and the pages it links to
include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The one id of the application: the desktop entry's and the icon's name, the AppStream id.
set(DESK16_APP_ID "org.desk16.desk16")
set(DESK16_HOMEPAGE "https://desk16.org/")
set(DESK16_SCREENSHOT_URL "${DESK16_HOMEPAGE}screenshots/desktop-${PROJECT_VERSION}.png")
# The date of the release named in project(): in the manual pages and the AppStream metadata.
set(DESK16_RELEASE_DATE "2026-12-24")

# desk16 finds its icon files as ../share/desk16 from the directory it is in.
file(RELATIVE_PATH DESK16_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/desk16)
if(NOT DESK16_DATA_FROM_BIN STREQUAL "../share/desk16")
  message(FATAL_ERROR "desk16 finds its data as ../share/desk16 beside its bin directory; "
                      "CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_DATADIR give ${DESK16_DATA_FROM_BIN}")
endif()

set(DESK16_OUT ${CMAKE_BINARY_DIR}/packaging)
set(DESK16_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(DESK16_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(DESK16_ICON_SIZES 16 32 48 64 128 256)

# The manual pages: desk16(1) from the option table, desk16-script(5) from the scripts' doc.
add_executable(man_page tools/man_page.cpp)
target_link_libraries(man_page PRIVATE desk16_program)
add_custom_command(
  OUTPUT ${DESK16_MAN_DIR}/desk16.1
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DESK16_MAN_DIR}
  COMMAND man_page ${DESK16_MAN_DIR}/desk16.1 ${DESK16_RELEASE_DATE}
          ${CMAKE_INSTALL_FULL_DATADIR}/desk16 ${CMAKE_INSTALL_FULL_DOCDIR}/examples
  DEPENDS man_page
  COMMENT "Writing the manual page desk16(1)"
  VERBATIM)
add_custom_command(
  OUTPUT ${DESK16_MAN_DIR}/desk16-script.5
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DESK16_MAN_DIR}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/md_to_man.py
          ${CMAKE_SOURCE_DIR}/docs/headless-scripts.md ${DESK16_MAN_DIR}/desk16-script.5
          desk16-script 5 ${DESK16_RELEASE_DATE} "desk16 ${PROJECT_VERSION}"
          "the language of desk16's headless scripts" "desk16(1)"
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/md_to_man.py ${CMAKE_SOURCE_DIR}/docs/headless-scripts.md
  COMMENT "Writing the manual page desk16-script(5) from docs/headless-scripts.md"
  VERBATIM)
add_custom_target(desk16_manual ALL
                  DEPENDS ${DESK16_MAN_DIR}/desk16.1 ${DESK16_MAN_DIR}/desk16-script.5)

# The application icon at each size, run.ico scaled by whole factors.
set(DESK16_ICONS)
foreach(size ${DESK16_ICON_SIZES})
  list(APPEND DESK16_ICONS ${DESK16_ICON_DIR}/${size}x${size}/apps/${DESK16_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${DESK16_ICONS}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/app_icon.py
          ${CMAKE_SOURCE_DIR}/data/run.ico ${DESK16_ICON_DIR} ${DESK16_APP_ID} ${DESK16_ICON_SIZES}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/app_icon.py ${CMAKE_SOURCE_DIR}/tools/icons.py
          ${CMAKE_SOURCE_DIR}/data/run.ico
  COMMENT "Making the application icon from run.ico"
  VERBATIM)

# The screenshot, taken by the program headless; published at DESK16_SCREENSHOT_URL.
add_custom_command(
  OUTPUT ${DESK16_OUT}/screenshot.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DESK16_OUT}
  COMMAND desk16 --headless --data ${CMAKE_SOURCE_DIR}/data
          ${CMAKE_SOURCE_DIR}/packaging/screenshot.script
  WORKING_DIRECTORY ${DESK16_OUT}
  DEPENDS desk16 ${CMAKE_SOURCE_DIR}/packaging/screenshot.script
  COMMENT "Taking the screenshot of the AppStream metadata"
  VERBATIM)

configure_file(packaging/desk16.desktop.in ${DESK16_OUT}/${DESK16_APP_ID}.desktop @ONLY)
configure_file(packaging/desk16.metainfo.xml.in ${DESK16_OUT}/${DESK16_APP_ID}.metainfo.xml @ONLY)
add_custom_target(desk16_packaging ALL DEPENDS ${DESK16_ICONS} ${DESK16_OUT}/screenshot.png)

install(TARGETS desk16 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(GLOB DESK16_ICON_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.ico)
install(FILES ${DESK16_ICON_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/desk16)
install(FILES ${DESK16_OUT}/${DESK16_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DESK16_OUT}/${DESK16_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${DESK16_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${DESK16_MAN_DIR}/desk16.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${DESK16_MAN_DIR}/desk16-script.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES README.md FIDELITY.md ${DESK16_OUT}/screenshot.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB DESK16_DOC_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
list(REMOVE_ITEM DESK16_DOC_PAGES ${CMAKE_SOURCE_DIR}/docs/README.md)
install(FILES ${DESK16_DOC_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The example the manual's EXAMPLES play.
install(FILES ${CMAKE_SOURCE_DIR}/docs/tour.script DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# An example programs table (docs/programs.md).
install(FILES ${CMAKE_SOURCE_DIR}/docs/programs.example DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        RENAME programs)
