# The plug-in's code is built in layers, one object library per folder of core/ and editor/.
# Every include of another folder's header is written from the checkout's root
# ("core/model/ParDes.h"); a header beside its includer is included by its name alone.
#
# A layer sees only its own headers and those of the layers it links (and theirs, as every link
# is public): its include path holds a folder of its own in the build tree with one link, to its
# source folder, at the same place as in the checkout. An include of a layer it does not link
# finds no file, so the compiler says at once where the layers are broken.
#
#   quorix_layer(<folder> [USES_RESOURCES] [SOURCES <file>...] [LINKS <folder>...])
#
# makes the target named after the folder (core/model: quorix_core_model) from the folder's
# .cpp and .h files, or from SOURCES when given. USES_RESOURCES: it includes the embedded
# resources' header (QuorixBinary.h), which is made in the build. The JUCE headers, settings and options come
# from the plug-in's shared code (QuorixPlugin), which compiles the modules once; the objects of
# every layer made go into that library (quorix_add_layers_to).
include_guard(GLOBAL)

set(QUORIX_LAYER_VIEWS ${CMAKE_BINARY_DIR}/layer-includes)

# The framework as every layer compiles against it: the very include path, settings and
# options of the plug-in's shared code, so all of the plug-in's objects agree on JUCE's types.
function(quorix_add_framework_interface target from)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${from},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${from},COMPILE_DEFINITIONS>)
    target_compile_options(${target} INTERFACE $<TARGET_PROPERTY:${from},COMPILE_OPTIONS>)
endfunction()

function(quorix_layer_target folder result)
    string(REPLACE "/" "_" name "${folder}")
    set(${result} quorix_${name} PARENT_SCOPE)
endfunction()

function(quorix_layer folder)
    cmake_parse_arguments(arg "USES_RESOURCES" "" "SOURCES;LINKS" ${ARGN})
    quorix_layer_target("${folder}" target)

    if(arg_SOURCES)
        set(sources ${arg_SOURCES})
    else()
        file(GLOB sources CONFIGURE_DEPENDS
            ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    endif()
    add_library(${target} OBJECT ${sources})
    # As in the plug-in's shared code: the plug-in exports its entry points and nothing of ours.
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    # A layer needs its lower layers' headers, not their objects: all compile side by side.
    set_target_properties(${target} PROPERTIES OPTIMIZE_DEPENDENCIES ON)
    if(arg_USES_RESOURCES)
        add_dependencies(${target} QuorixBinary)
    endif()

    set(view ${QUORIX_LAYER_VIEWS}/${target})
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${view})

    set(links quorix_framework)
    foreach(lower IN LISTS arg_LINKS)
        quorix_layer_target("${lower}" lower_target)
        if(NOT TARGET ${lower_target})
            message(FATAL_ERROR "${folder} links ${lower}, which is no layer made before it")
        endif()
        list(APPEND links ${lower_target})
    endforeach()
    target_link_libraries(${target} PUBLIC ${links})
    set_property(GLOBAL APPEND PROPERTY QUORIX_LAYER_TARGETS ${target})
endfunction()

# The objects of every layer made so far become part of `library`.
function(quorix_add_layers_to library)
    get_property(targets GLOBAL PROPERTY QUORIX_LAYER_TARGETS)
    foreach(target IN LISTS targets)
        target_sources(${library} PRIVATE $<TARGET_OBJECTS:${target}>)
    endforeach()
endfunction()
