# Sanitizer builds instrument everything, JUCE included, so their reports cover the whole path.
if(QUORIX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QUORIX_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Fuzzing builds add coverage feedback to the same ASan+UBSan instrumentation, on every object
# (JUCE included). Only the fuzz executables link libFuzzer's main; everything else built here
# (the test suite among it) runs as an ordinary ASan+UBSan build.
if(QUORIX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUORIX_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
    endif()
    if(QUORIX_TSAN)
        message(FATAL_ERROR "QUORIX_FUZZ and QUORIX_TSAN cannot share a build")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined
                        -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/coverage-ignorelist.txt)
    add_link_options(-fsanitize=address,undefined)
endif()

# UBSan reads its suppressions file only in recoverable checks. The function-type check meets
# the VST2 boundary (tests/sanitizers/ubsan.supp), so with clang it stays recoverable; the
# scripts run with UBSAN_OPTIONS=halt_on_error=1, so anything not suppressed still stops.
if((QUORIX_SANITIZE OR QUORIX_FUZZ) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fsanitize-recover=function)
endif()
