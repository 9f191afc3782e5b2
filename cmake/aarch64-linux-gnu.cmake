# Cross build for 64-bit ARM Linux with Debian's cross compiler and the arm64
# libraries of multiarch (scripts/install-deps.sh --cross aarch64). Programs
# built here run through qemu-user: ctest, test discovery and the tests that
# start the project's own programs all go through the emulator below.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(HOLMFAST_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${HOLMFAST_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${HOLMFAST_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${HOLMFAST_TRIPLE})

# Libraries and headers come from the arm64 packages only; programs the build
# runs (none today besides the compiler) are the host's own.
set(CMAKE_FIND_ROOT_PATH /usr/${HOLMFAST_TRIPLE} /usr/lib/${HOLMFAST_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config sees only the arm64 .pc files (and the architecture-free ones).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${HOLMFAST_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The loader of the arm64 libc is installed at its usual path by multiarch,
# so qemu finds it and the libraries without a prefix.
find_program(HOLMFAST_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${HOLMFAST_QEMU})
