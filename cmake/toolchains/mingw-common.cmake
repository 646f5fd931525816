# Shared part of the MinGW-w64 toolchains. The including file sets QUORIX_MINGW_TRIPLE and
# QUORIX_MINGW_PROCESSOR first.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QUORIX_MINGW_PROCESSOR})

# The posix-thread variant: JUCE and the C++ standard library need std::thread and std::mutex,
# which the win32-thread variant of Debian's MinGW g++ lacks.
set(CMAKE_C_COMPILER   ${QUORIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${QUORIX_MINGW_TRIPLE}-windres)

# Libraries that Debian does not package for MinGW (libpng, libjpeg) are built into a prefix
# inside the build tree; its default place is next to the other Windows build output.
if(NOT QUORIX_DEPS_PREFIX)
    if(DEFINED ENV{QUORIX_DEPS_PREFIX})
        set(QUORIX_DEPS_PREFIX "$ENV{QUORIX_DEPS_PREFIX}")
    else()
        get_filename_component(QUORIX_DEPS_PREFIX
            "${CMAKE_CURRENT_LIST_DIR}/../../build-win/deps/${QUORIX_MINGW_TRIPLE}" ABSOLUTE)
    endif()
endif()
# try_compile projects re-read this file without the caller's -D settings.
set(ENV{QUORIX_DEPS_PREFIX} "${QUORIX_DEPS_PREFIX}")

set(CMAKE_FIND_ROOT_PATH /usr/${QUORIX_MINGW_TRIPLE} ${QUORIX_DEPS_PREFIX})
# Programs (juceaide, code generators) run on the build machine; only libraries and headers
# must come from the Windows world. Packages (JUCE's CMake files) are platform independent.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Everything is linked into the one DLL: a host loads it from anywhere, with no side DLLs.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# Header-only interfaces copied into the prefix (the VST2 headers) are found by plain #include.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${QUORIX_DEPS_PREFIX}/include)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${QUORIX_DEPS_PREFIX}/include)
