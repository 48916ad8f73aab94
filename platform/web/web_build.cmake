# The web build (ARTPACK_WEB, emscripten): the four programs and the virtual PC compiled to
# WebAssembly for one page. Included from the top-level CMakeLists.txt in place of the host
# libraries and the tests.
#
# The content tools that turn the art into the programs' blocks, and the font converter, must
# run on the build machine: they come from a native build of this tree, named by
# ARTPACK_NATIVE_TOOLS (scripts/build-web.sh makes one).

set(ARTPACK_WINDOW OFF)
set(ARTPACK_BENCHMARKS OFF)

# Programs end by throwing pc::ProgramExit. Debian's emscripten libraries come with
# JavaScript-based exception handling only (no WebAssembly exceptions variant), and that
# works with ASYNCIFY, which the page's front-end needs to yield to the browser.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Kernel headers the host code names, which the page's C library lacks.
include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)

set(ARTPACK_NATIVE_TOOLS "" CACHE PATH
    "A native build of this tree whose content tools and font converter the web build runs")
if(NOT IS_DIRECTORY "${ARTPACK_NATIVE_TOOLS}")
  message(FATAL_ERROR "The web build runs the content tools of a native build: configure with "
          "-DARTPACK_NATIVE_TOOLS=<native build folder> (scripts/build-web.sh does it all)")
endif()
get_filename_component(ARTPACK_NATIVE_TOOLS "${ARTPACK_NATIVE_TOOLS}" ABSOLUTE)

# Each tool as its folder in the native build: bin/ for the content tools, tools/ for the
# font converter.
foreach(entry embed-blocks:bin picshow-blocks:bin starshow-blocks:bin scroller-blocks:bin
              selfview-picture:bin psf_to_cpp:tools)
  string(REPLACE ":" ";" pair ${entry})
  list(GET pair 0 tool)
  list(GET pair 1 folder)
  set(path ${ARTPACK_NATIVE_TOOLS}/${folder}/${tool})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} not found: build it first with "
            "cmake --build ${ARTPACK_NATIVE_TOOLS} --target ${tool}")
  endif()
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${path})
endforeach()
