# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${_prefix}-windres)
set(CMAKE_AR ${_prefix}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_prefix}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${_prefix}-strip CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${_prefix}-objdump CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot and the cross-built Qt, never from the host;
# programs (moc, rcc, qsb) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${_prefix})
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
