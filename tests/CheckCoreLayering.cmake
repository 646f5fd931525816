# Fails when a file of the core includes a header of the editor or asks the preprocessor what the
# include path holds (__has_include): the core reaches the editor only through the editor
# factory, so it builds the same whether or not the editor is there.
#
# Fails too when a core folder includes a header of a folder above it. The folders form layers,
# lowest first: the protocol's codecs, the model, the files, the ports, the host's parts, the
# link to the synthesizer, the controller (the core folder itself, "." below) and the plug-in.
# An include is resolved by its file name alone, as header names are unique in the core.
#
#   cmake -DCORE_DIR=<core folder> -DEDITOR_DIR=<editor folder> -P CheckCoreLayering.cmake

cmake_minimum_required(VERSION 3.22)

set(core_layers protocol model files ports host link . plugin)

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

# The layer of a core file: the place of its folder in core_layers.
function(layer_of file result)
    get_filename_component(folder "${file}" DIRECTORY)
    file(RELATIVE_PATH folder "${CORE_DIR}" "${folder}")
    if(folder STREQUAL "")
        set(folder ".")
    endif()
    list(FIND core_layers "${folder}" layer)
    set(${result} ${layer} PARENT_SCOPE)
    set(${result}_folder "${folder}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(file IN LISTS core_files)
    layer_of("${file}" layer)
    if(layer EQUAL -1)
        list(APPEND faults "${file}: lies in core/${layer_folder}, which is no layer of the core")
    endif()
    get_filename_component(name "${file}" NAME)
    set(layer_of_name_${name} ${layer})
    set(folder_of_name_${name} "${layer_folder}")
endforeach()

foreach(file IN LISTS core_files)
    get_filename_component(own_name "${file}" NAME)
    set(own_layer ${layer_of_name_${own_name}})
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
        get_filename_component(name "${included}" NAME)
        if(name IN_LIST editor_names)
            list(APPEND faults "${file}: includes the editor's ${included}")
        elseif(DEFINED layer_of_name_${name} AND layer_of_name_${name} GREATER own_layer)
            list(APPEND faults "${file}: includes ${included} of core/${folder_of_name_${name}}, a layer above its own")
        endif()
    endforeach()

    file(STRINGS "${file}" switches REGEX "__has_include")
    if(switches)
        list(APPEND faults "${file}: uses __has_include")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n  " report)
    list(JOIN core_layers ", " order)
    message(FATAL_ERROR "the core's layers are broken (lowest first: ${order}):\n  ${report}")
endif()

list(LENGTH core_files checked)
message(STATUS "${checked} core files include no editor header and no header of a layer above their own")
