# The manual pages, built into the build tree: desk16(1) from the option table, desk16-script(5)
# from docs/headless-scripts.md.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The date of the release named in project(), in the manual pages.
set(DESK16_RELEASE_DATE "2026-12-24")

set(DESK16_MAN_DIR ${CMAKE_BINARY_DIR}/man)

# The manual pages: desk16(1) from the option table, desk16-script(5) from the scripts' doc.
add_executable(man_page tools/man_page.cpp)
target_link_libraries(man_page PRIVATE desk16_options)
add_custom_command(
  OUTPUT ${DESK16_MAN_DIR}/desk16.1
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DESK16_MAN_DIR}
  COMMAND man_page ${DESK16_MAN_DIR}/desk16.1 ${DESK16_RELEASE_DATE}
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
