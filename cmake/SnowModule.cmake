# One engine module = one OBJECT library (so static registrations survive linking)
# plus, when it has a tests/ folder, one GoogleTest executable registered with ctest.
#
#   snow_module(<name> [DEPS <module>...] [PEERS <module>...] [EXCLUDE <file>...])
#
# Sources are the module folder's *.cpp files, topic subfolders included (tests/ folders are not
# sources). Because object files of an OBJECT library are not passed on transitively, executables
# link the whole dependency closure through snow_link_modules().
#
# PEERS names modules of the same layer that call back into this one (the renderer's materials use
# the world's cameras and geometry, the world draws through materials): they are linked wherever
# this module is, without a build dependency, which would be a cycle. Executables are linked once
# every module is known, so a peer may be configured later.

function(snow_module name)
    cmake_parse_arguments(M "" "" "DEPS;PEERS;EXCLUDE;LIBS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(.*/)?tests/")
    foreach(ex IN LISTS M_EXCLUDE)
        list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
    endforeach()
    add_library(${name} OBJECT ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS} ${M_LIBS})
    set_property(TARGET ${name} PROPERTY SNOW_DEPS ${M_DEPS} ${M_PEERS})
    set_property(GLOBAL APPEND PROPERTY SNOW_ALL_MODULES ${name})

    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(SNOW_BUILD_TESTS AND tsrcs)
        add_executable(${name}_tests ${tsrcs})
        # A deferred call sees variables as they are when it runs: bake the names in now.
        cmake_language(EVAL CODE
            "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL snow_link_modules [[${name}_tests]] [[${name}]])")
        # Resolved when the build is generated, so tools/ may be configured after the modules.
        target_link_libraries(${name}_tests PRIVATE $<TARGET_NAME_IF_EXISTS:snow_testsupport>)
        target_link_libraries(${name}_tests PRIVATE GTest::gtest_main GTest::gmock pthread)
        gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            PROPERTIES LABELS ${name})
    endif()
endfunction()

# Collects the dependency closure of the given modules into out_var.
function(snow_module_closure out_var)
    set(result "")
    set(todo ${ARGN})
    while(todo)
        list(POP_FRONT todo m)
        if(NOT m IN_LIST result)
            list(APPEND result ${m})
            get_property(deps TARGET ${m} PROPERTY SNOW_DEPS)
            list(APPEND todo ${deps})
        endif()
    endwhile()
    set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# Links every object file of the given modules and of everything they need.
function(snow_link_modules target)
    snow_module_closure(mods ${ARGN})
    target_link_libraries(${target} PRIVATE ${mods} pthread)
endfunction()
