# The core of Desk16, described once for every build: the stand-in PC (desk16_machine, the cell
# font built into it) and the desktop itself (desk16_system). CMakeLists.txt includes it for the
# window, the headless host and the tests; host/web/page.cmake for the page. The includer first
# names in PSF_TO_CPP the cell font tool that runs on the build machine (a target or a program).
# Sets MACHINE_SOURCES, SYSTEM_SOURCES and CELL_FONT_CPP for builds that compile them again
# (fuzz/, bench/).

# The 8x16 cell font, turned into data at build time so that the program needs no font file.
set(DESK16_CELL_FONT "/usr/share/consolefonts/spleen-8x16.psfu.gz" CACHE FILEPATH
    "PSF console font (8x16) built into the program")
set(CELL_FONT_CPP ${CMAKE_BINARY_DIR}/generated/cell_font.cpp)
add_custom_command(
  OUTPUT ${CELL_FONT_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${PSF_TO_CPP} ${DESK16_CELL_FONT} ${CELL_FONT_CPP}
  DEPENDS ${PSF_TO_CPP} ${DESK16_CELL_FONT}
  COMMENT "Building the 8x16 cell font from ${DESK16_CELL_FONT}")

# The stand-in PC.
file(GLOB MACHINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/*.cpp)
add_library(desk16_machine STATIC ${MACHINE_SOURCES} ${CELL_FONT_CPP})
target_include_directories(desk16_machine PUBLIC ${CMAKE_SOURCE_DIR})

# The desktop itself: it sees only the screen services and the mouse interface, never a host.
file(GLOB SYSTEM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/shell/*.cpp
     ${CMAKE_SOURCE_DIR}/gfx/*.cpp ${CMAKE_SOURCE_DIR}/input/*.cpp
     ${CMAKE_SOURCE_DIR}/dialogs/*.cpp)
add_library(desk16_system STATIC ${SYSTEM_SOURCES})
target_link_libraries(desk16_system PUBLIC desk16_machine)
