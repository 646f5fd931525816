# What the layers' build cannot say by itself (cmake/QuorixLayers.cmake: a layer sees only the
# headers of the layers it links, so an include of a higher layer already fails to compile):
#
# - The core reaches up into the editor only where the processor creates its editor
#   (createQuorixEditor, declared in core/plugin/EditorFactory.h) and where the parameter
#   descriptions show their menus the editor's way (ParDes's three menu functions, defined in
#   editor/panel/ParDesMenus.cpp). The linker would join any other core declaration to an editor
#   definition just as well, so no other editor source defines a member of a core class.
# - A core file never asks what the include path holds (__has_include): it would build otherwise,
#   and silently, with the editor's folders present or absent.
# - No editor file outside the setup pages includes a port header: the controller's own header
#   brings the ports' headers with it, so the build lets every floor of the editor see them.
#
#   cmake -DSOURCE_DIR=<checkout> -P CheckLayering.cmake

cmake_minimum_required(VERSION 3.22)

set(allowed_editor_definitions
    "ParDes::showValueMenu" "ParDes::showCategoryMenu" "ParDes::createMenuLookAndFeel")

file(GLOB_RECURSE core_files "${SOURCE_DIR}/core/*.h" "${SOURCE_DIR}/core/*.cpp")
file(GLOB_RECURSE core_headers "${SOURCE_DIR}/core/*.h")
file(GLOB_RECURSE editor_files "${SOURCE_DIR}/editor/*.h" "${SOURCE_DIR}/editor/*.cpp")
file(GLOB_RECURSE editor_sources "${SOURCE_DIR}/editor/*.cpp")
if(NOT core_files OR NOT editor_files)
    message(FATAL_ERROR "no sources found under ${SOURCE_DIR}/core and ${SOURCE_DIR}/editor")
endif()

set(faults "")

# The classes the core declares.
set(core_classes "")
foreach(header IN LISTS core_headers)
    file(STRINGS "${header}" declarations REGEX "^(class|struct)[ \t]+[A-Za-z_][A-Za-z_0-9]*[^;]*$")
    foreach(line IN LISTS declarations)
        string(REGEX REPLACE "^(class|struct)[ \t]+([A-Za-z_][A-Za-z_0-9]*).*$" "\\2" name "${line}")
        list(APPEND core_classes "${name}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES core_classes)
list(JOIN core_classes "|" core_class_pattern)

# Definitions start in the first column; calls and uses inside a body are indented.
foreach(source IN LISTS editor_sources)
    file(STRINGS "${source}" definitions REGEX "^[A-Za-z_].*(^|[^A-Za-z_0-9:])(${core_class_pattern})::~?[A-Za-z_][A-Za-z_0-9]*[ \t]*\\(")
    foreach(line IN LISTS definitions)
        string(REGEX MATCH "(^|[^A-Za-z_0-9:])(${core_class_pattern})::~?[A-Za-z_][A-Za-z_0-9]*" defined "${line}")
        string(REGEX REPLACE "^[^A-Za-z_]" "" defined "${defined}")
        if(NOT defined IN_LIST allowed_editor_definitions)
            list(APPEND faults "${source}: defines ${defined}, which the core declares")
        endif()
    endforeach()
endforeach()

foreach(file IN LISTS core_files)
    file(STRINGS "${file}" switches REGEX "__has_include")
    if(switches)
        list(APPEND faults "${file}: uses __has_include")
    endif()
endforeach()

foreach(file IN LISTS editor_files)
    if(file MATCHES "/editor/setup/")
        continue()
    endif()
    file(STRINGS "${file}" port_includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"core/ports/")
    foreach(line IN LISTS port_includes)
        string(STRIP "${line}" line)
        list(APPEND faults "${file}: ${line}, which only the setup pages include")
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " report)
    message(FATAL_ERROR "the layers are broken where the build cannot tell:\n  ${report}")
endif()

list(LENGTH core_classes class_count)
list(LENGTH editor_sources source_count)
message(STATUS "${source_count} editor sources define no member of the core's ${class_count} classes beyond ParDes's menus; the core asks nothing of the include path; only the setup pages include the ports")
