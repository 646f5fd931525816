# Runs the snapshot tool into an empty folder and checks that every picture it lists exists and
# is not empty.

file(REMOVE_RECURSE "${OUTPUT_DIR}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")

execute_process(COMMAND "${SNAPSHOT_TOOL}" "${OUTPUT_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "quorix_snapshot failed: ${result}")
endif()

set(index "${OUTPUT_DIR}/index.txt")
if(NOT EXISTS "${index}")
    message(FATAL_ERROR "no index.txt in ${OUTPUT_DIR}")
endif()

file(STRINGS "${index}" names)
list(LENGTH names count)
if(count LESS 50)
    message(FATAL_ERROR "only ${count} snapshots listed")
endif()

foreach(name IN LISTS names)
    set(path "${OUTPUT_DIR}/${name}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "missing ${name}")
    endif()
    file(SIZE "${path}" size)
    if(size EQUAL 0)
        message(FATAL_ERROR "empty ${name}")
    endif()
endforeach()

file(GLOB written "${OUTPUT_DIR}/*.png")
list(LENGTH written writtenCount)
if(NOT writtenCount EQUAL count)
    message(FATAL_ERROR "${writtenCount} PNG files for ${count} listed")
endif()

message(STATUS "${count} snapshots")
