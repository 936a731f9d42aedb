# Checks the headers of the given folders (tests/ folders left out: each is the private support of one test
# program): every header compiles on its own, included twice to show that it guards itself, and all of them
# compile together in one translation unit, where two headers that define one inline function or class
# differently meet and fail.
#
#   snow_header_check(<target> DIRS <folder>...)
#
# One source per header is generated at configure time; adding or removing a header configures again
# (CONFIGURE_DEPENDS), and a source is rewritten only when its text changes, so that Ninja and the compiler
# cache see unchanged sources as unchanged.
#
# The sources compile without sanitizers, optimisation or debug information. A source that only includes
# headers emits no code, so the compile is the parse alone and costs what -fsyntax-only would, while the
# object file it leaves lets Ninja and the compiler cache skip the unchanged ones next time.
function(snow_header_check target)
    cmake_parse_arguments(H "" "" "DIRS" ${ARGN})
    set(root ${PROJECT_SOURCE_DIR})
    set(out ${PROJECT_BINARY_DIR}/${target})

    set(headers "")
    foreach(dir IN LISTS H_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${root} ${root}/${dir}/*.h)
        list(APPEND headers ${found})
    endforeach()
    list(FILTER headers EXCLUDE REGEX "(^|/)tests/")
    list(SORT headers)

    set(sources "")
    set(together "")
    foreach(header IN LISTS headers)
        set(src ${out}/${header}.cpp)
        file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
        list(APPEND sources ${src})
        string(APPEND together "#include \"${header}\"\n")
    endforeach()
    set(all ${out}/all_headers.cpp)
    file(CONFIGURE OUTPUT ${all} CONTENT "${together}" @ONLY)

    # Sources of headers that are gone would only confuse a reader of the folder.
    file(GLOB_RECURSE stale ${out}/*.cpp)
    list(REMOVE_ITEM stale ${sources} ${all})
    if(stale)
        file(REMOVE ${stale})
    endif()

    add_library(${target} OBJECT ${sources} ${all})
    target_include_directories(${target} PRIVATE ${root})
    # Replaces the folder-wide options (sanitizers, fuzzer coverage); -O0 -g0 come after the build type's flags.
    set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS -Wall -Wextra -O0 -g0)
endfunction()
