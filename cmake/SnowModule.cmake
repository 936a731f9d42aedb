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
        snow_add_test_shards(${name}_tests ${name} ${tsrcs})
    endif()
endfunction()

# Registers a GoogleTest program with ctest as a few shards (one process each) rather than one
# process per test: process start-up under the sanitizers costs more than most tests. Each shard
# writes its results to test-results/, where the test script compares the legs' passing tests.
set(SNOW_TESTS_PER_SHARD 40 CACHE STRING "About how many tests one ctest shard of a test program runs")
function(snow_add_test_shards target label)
    set(count 0)
    foreach(src IN LISTS ARGN)
        file(STRINGS ${src} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
        list(LENGTH lines n)
        math(EXPR count "${count} + ${n}")
    endforeach()
    math(EXPR shards "(${count} + ${SNOW_TESTS_PER_SHARD} - 1) / ${SNOW_TESTS_PER_SHARD}")
    if(shards LESS 1)
        set(shards 1)
    endif()
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
        set(test ${target}.${i})
        add_test(NAME ${test} COMMAND ${target} --gtest_output=xml:${PROJECT_BINARY_DIR}/test-results/${test}.xml)
        set_tests_properties(${test} PROPERTIES LABELS ${label}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
    endforeach()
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
