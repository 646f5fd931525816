# The warnings the project's own sources are held to, as errors. JUCE's module sources compile
# inside our targets too (they come through the juce:: libraries); they keep the framework's own
# settings, and in our files the framework's headers count as system headers, so neither JUCE
# nor a newer compiler's view of it can break the build.
#
#   quorix_strict_warnings(<target>...)              one target's own sources
#   quorix_strict_warnings_below(<directory>)        every target of a directory and those below
#
# A source counts as the project's own when it lies in this checkout, outside the build tree
# (generated code such as the binary resources is left alone) and outside JUCE's modules (the
# Windows builds compile a patched copy of them that lies in the checkout).
# QUORIX_WARNINGS_AS_ERRORS=OFF keeps the warnings but lets them pass, for trying a new compiler.
include_guard(GLOBAL)

option(QUORIX_WARNINGS_AS_ERRORS "Fail the build on a warning in the project's own sources" ON)

get_filename_component(QUORIX_WARNINGS_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." REALPATH)

set(QUORIX_WARNING_OPTIONS -Wall -Wextra -Wshadow)
if(QUORIX_WARNINGS_AS_ERRORS)
    list(APPEND QUORIX_WARNING_OPTIONS -Werror)
endif()

function(quorix_strict_warnings)
    set(options ${QUORIX_WARNING_OPTIONS})
    if(JUCE_MODULES_DIR)
        list(APPEND options "-isystem${JUCE_MODULES_DIR}")
    endif()
    get_filename_component(build_tree "${CMAKE_BINARY_DIR}" REALPATH)

    foreach(target IN LISTS ARGN)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(target_dir ${target} SOURCE_DIR)

        foreach(source IN LISTS sources)
            if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(c|cc|cpp)$")
                continue()
            endif()
            get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_dir}")
            string(FIND "${path}/" "${QUORIX_WARNINGS_ROOT}/" in_checkout)
            string(FIND "${path}/" "${build_tree}/" in_build_tree)
            string(FIND "${path}/" "${JUCE_MODULES_DIR}/" in_juce)
            if(NOT in_checkout EQUAL 0 OR in_build_tree EQUAL 0 OR (JUCE_MODULES_DIR AND in_juce EQUAL 0))
                continue()
            endif()
            # A source shared by targets of one directory gets the options once.
            get_source_file_property(present "${path}" TARGET_DIRECTORY ${target} QUORIX_STRICT)
            if(present)
                continue()
            endif()
            set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES QUORIX_STRICT ON)
            set_property(SOURCE "${path}" TARGET_DIRECTORY ${target}
                         APPEND PROPERTY COMPILE_OPTIONS ${options})
        endforeach()
    endforeach()
endfunction()

function(quorix_strict_warnings_below directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    quorix_strict_warnings(${targets})
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        quorix_strict_warnings_below("${subdirectory}")
    endforeach()
endfunction()
