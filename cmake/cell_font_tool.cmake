# The cell font tool for a build whose programs do not run on the build machine (the page, the
# Windows build): it runs at build time, so it is compiled for the build machine with its own
# compiler. Sets PSF_TO_CPP for cmake/core.cmake.
find_program(DESK16_BUILD_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(PSF_TO_CPP ${CMAKE_BINARY_DIR}/tools/psf_to_cpp)
add_custom_command(
  OUTPUT ${PSF_TO_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools
  COMMAND ${DESK16_BUILD_CXX} -std=c++20 -O1 ${CMAKE_SOURCE_DIR}/tools/psf_to_cpp.cpp -lz
          -o ${PSF_TO_CPP}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/psf_to_cpp.cpp
  COMMENT "Building the cell font tool for the build machine")
