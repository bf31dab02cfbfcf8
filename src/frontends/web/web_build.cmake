# The web build (configured with emcmake, see tools/build-web). Halt unwinds
# to Run_Program with an exception, so exceptions are on throughout.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# What goes down the line is as small as the build makes it: the whole
# program optimised at link time (about 22 KB less of the module, gzip), and
# the small allocator (about 1 KB), which is all a program of few, small
# allocations needs.
add_compile_options(-flto)
add_link_options(-flto -sMALLOC=emmalloc)

# The web build's host tool: make_tables turns the readable data sources into
# tables at build time, so it runs on this machine, built with its own C++
# compiler when the build is configured (two files; a change to them
# configures again).
find_program(APPGEN_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(appgen_host_tool_sources ${PROJECT_SOURCE_DIR}/tools/make_tables.cpp ${PROJECT_SOURCE_DIR}/src/data/cp437.cpp)
set(appgen_host_make_tables ${PROJECT_BINARY_DIR}/host/appgen_make_tables)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/host)
execute_process(
    COMMAND ${APPGEN_HOST_CXX} -std=c++20 -O2 -I${PROJECT_SOURCE_DIR}/src ${appgen_host_tool_sources}
            -o ${appgen_host_make_tables}
    RESULT_VARIABLE appgen_host_result
    ERROR_VARIABLE appgen_host_errors)
if(NOT appgen_host_result EQUAL 0)
    message(FATAL_ERROR "make_tables does not build with ${APPGEN_HOST_CXX}:\n${appgen_host_errors}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${appgen_host_tool_sources})

add_executable(appgen_make_tables IMPORTED GLOBAL)
set_target_properties(appgen_make_tables PROPERTIES IMPORTED_LOCATION ${appgen_host_make_tables})
