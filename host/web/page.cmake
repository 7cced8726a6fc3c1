# The desktop as a static web page, built with Emscripten: index.html, page.js, desk16.js and
# desk16.wasm in page/ under the build directory, the icon files packed into the program. Only
# the machine, the desktop and the web host are built; the core (cmake/core.cmake) is described
# once for the page and the window.

# The cell font tool runs at build time on the build machine, so it is compiled for it, not for
# the browser.
find_program(DESK16_BUILD_CXX NAMES c++ g++ clang++ REQUIRED)
set(PSF_TO_CPP ${CMAKE_BINARY_DIR}/tools/psf_to_cpp)
add_custom_command(
  OUTPUT ${PSF_TO_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools
  COMMAND ${DESK16_BUILD_CXX} -std=c++20 -O1 ${CMAKE_SOURCE_DIR}/tools/psf_to_cpp.cpp -lz
          -o ${PSF_TO_CPP}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/psf_to_cpp.cpp
  COMMENT "Building the cell font tool for the build machine")

# The program ends by throwing ProgramEnd, so exceptions must be caught in the browser too.
add_compile_options(-fexceptions)

include(${CMAKE_SOURCE_DIR}/cmake/core.cmake)

set(PAGE_DIR ${CMAKE_BINARY_DIR}/page)
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/*.cpp)
add_executable(desk16 ${WEB_SOURCES} ${CMAKE_SOURCE_DIR}/host/run.cpp
               ${CMAKE_SOURCE_DIR}/host/frame.cpp ${CMAKE_SOURCE_DIR}/host/pointer.cpp
               ${CMAKE_SOURCE_DIR}/host/pointer_queue.cpp ${CMAKE_SOURCE_DIR}/host/local_clock.cpp
               ${CMAKE_SOURCE_DIR}/host/key_queue.cpp)
target_link_libraries(desk16 PRIVATE desk16_system)
set_target_properties(desk16 PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR})

# Every wait of the desktop is a poll that suspends the program and lets the browser run: full
# ASYNCIFY, since the event loop reaches the polls through indirect calls too.
# Memory grows as needed: an icon file is read whole, however large.
target_link_options(desk16 PRIVATE -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
                    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1)

# The icon files, at /data in the program's file system; the web host starts in /data.
file(GLOB ICON_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.ico)
foreach(icon ${ICON_FILES})
  get_filename_component(icon_name ${icon} NAME)
  target_link_options(desk16 PRIVATE "SHELL:--embed-file ${icon}@/data/${icon_name}")
endforeach()
set_property(TARGET desk16 APPEND PROPERTY LINK_DEPENDS ${ICON_FILES})

foreach(page_file index.html page.js)
  configure_file(${CMAKE_SOURCE_DIR}/host/web/${page_file} ${PAGE_DIR}/${page_file} COPYONLY)
endforeach()
