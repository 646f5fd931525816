# Fails when a file of the core includes a header of the editor or asks the preprocessor what the
# include path holds (__has_include): the core reaches the editor only through the editor
# factory, so it builds the same whether or not the editor is there.
#
#   cmake -DCORE_DIR=<core folder> -DEDITOR_DIR=<editor folder> -P CheckCoreLayering.cmake

cmake_minimum_required(VERSION 3.22)

file(GLOB_RECURSE editor_headers "${EDITOR_DIR}/*.h")
file(GLOB_RECURSE core_files "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")

if(NOT editor_headers OR NOT core_files)
    message(FATAL_ERROR "no sources found under ${CORE_DIR} and ${EDITOR_DIR}")
endif()

set(editor_names "")
foreach(header IN LISTS editor_headers)
    get_filename_component(name "${header}" NAME)
    list(APPEND editor_names "${name}")
endforeach()

set(faults "")
foreach(file IN LISTS core_files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
        get_filename_component(name "${included}" NAME)
        if(name IN_LIST editor_names)
            list(APPEND faults "${file}: includes the editor's ${included}")
        endif()
    endforeach()

    file(STRINGS "${file}" switches REGEX "__has_include")
    if(switches)
        list(APPEND faults "${file}: uses __has_include")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n  " report)
    message(FATAL_ERROR "the core reaches into the editor:\n  ${report}")
endif()

list(LENGTH core_files checked)
message(STATUS "${checked} core files include no editor header")
