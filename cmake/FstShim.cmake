# JUCE's VST2 adapter includes the Steinberg header names; fst-dev provides a free,
# compatible interface under other names. This makes a tiny folder that maps one onto the other.
function(quorix_make_fst_shim dir)
    find_path(QUORIX_FST_INCLUDE pluginterfaces/fst/fst.h REQUIRED)
    foreach(header aeffect.h aeffectx.h)
        file(WRITE ${dir}/pluginterfaces/vst2.x/${header}.in
            "#pragma once\n#include <pluginterfaces/fst/fst.h>\n")
        configure_file(${dir}/pluginterfaces/vst2.x/${header}.in
            ${dir}/pluginterfaces/vst2.x/${header} COPYONLY)
    endforeach()
endfunction()
