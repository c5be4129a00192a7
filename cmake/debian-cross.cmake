# Cross build for Linux on another processor with one of Debian's cross
# compilers (g++-TRIPLET), its programs run under qemu's user-mode emulator:
# qemu-CPU-static from Debian 12's qemu-user-static, or qemu-CPU from
# qemu-user, which has been static itself since Debian 13. Set by the cross
# presets of CMakePresets.json, one for each Debian architecture, which
# tests/cross/run.sh configures with:
#
#   -DKIMALLUS_CROSS_TRIPLET=arm-linux-gnueabihf  the compilers' prefix
#   -DKIMALLUS_CROSS_MULTIARCH=arm-linux-gnueabihf  where Debian's package
#                              of Highway for that architecture keeps its
#                              library; empty: the headers alone
#   -DKIMALLUS_CROSS_QEMU=arm  the emulator's name for the processor
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KIMALLUS_CROSS_TRIPLET KIMALLUS_CROSS_MULTIARCH KIMALLUS_CROSS_QEMU)
set(triplet ${KIMALLUS_CROSS_TRIPLET})
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${triplet}")
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# What the build and its tests need beyond the project's own: where any of
# it is missing, configuring stops with one line that begins "SKIP:", which
# tests/cross/run.sh turns into a skipped test.
find_program(KIMALLUS_CROSS_CXX ${triplet}-g++)
find_program(KIMALLUS_QEMU NAMES qemu-${KIMALLUS_CROSS_QEMU}-static qemu-${KIMALLUS_CROSS_QEMU})
set(missing)
if(NOT KIMALLUS_CROSS_CXX)
  list(APPEND missing "${triplet}-g++ (g++-${triplet})")
endif()
if(NOT KIMALLUS_QEMU)
  list(APPEND missing "qemu-${KIMALLUS_CROSS_QEMU} (qemu-user-static or qemu-user)")
endif()
if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  list(APPEND missing "/usr/src/googletest (googletest)")
endif()
if(missing)
  string(JOIN ", " missing ${missing})
  # The line on its own, as the error message would be wrapped.
  message(STATUS "SKIP: no ${missing} here; scripts/setup.sh test installs them where the archive has them")
  message(FATAL_ERROR "This machine cannot build or run the cross build.")
endif()
# The C library comes from the cross compiler's folder, beside its loader.
# Where Debian's own packages of that architecture are installed too
# (multiarch), the loader would otherwise find theirs first, through this
# machine's library cache: another build of the C library than the loader's,
# which as much as a fork does not survive.
set(CMAKE_CROSSCOMPILING_EMULATOR ${KIMALLUS_QEMU} -L /usr/${triplet} -E LD_LIBRARY_PATH=/usr/${triplet}/lib)
