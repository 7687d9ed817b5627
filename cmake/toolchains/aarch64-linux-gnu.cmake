# Cross build for 64-bit ARM Linux with Debian's cross compilers (crossbuild-essential-arm64)
# and the arm64 builds of the libraries installed beside the host's through multiarch
# (tools/setup-arm64.sh). The test programs run under qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch keeps the arm64 libraries in /usr/lib/aarch64-linux-gnu of the host's own root,
# so there is no system root: CMake searches <prefix>/lib/aarch64-linux-gnu by the
# compiler's library architecture, and never the host's /usr/lib/x86_64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The cross toolchain's own root (the C library it links against), then the host's root,
# whose architecture-independent packages (the header libraries, their CMake files under
# /usr/share/cmake) serve every architecture.
# build/arm64-deps holds the arm64 packages that cannot be installed beside the host's
# (tools/setup-arm64.sh unpacks them there).
get_filename_component(_wf_arm64_deps "${CMAKE_CURRENT_LIST_DIR}/../../build/arm64-deps" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu / ${_wf_arm64_deps})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the arm64 .pc files and the architecture-independent ones; the
# host's would hand out x86-64 libraries.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# add_test and the test presets run every test program through this. The programs load
# the C and C++ runtimes of the multiarch packages (libc6:arm64, libstdc++6:arm64), so the
# loader must come from the same root: the cross toolchain's own loader in
# /usr/aarch64-linux-gnu comes from an older build of the C library, and mixed with the
# newer libc.so.6 the two disagree on the loader's shared data: the first new thread
# spins for ever.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/)
