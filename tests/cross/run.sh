#!/usr/bin/env bash
# The unit tests of field and motion and the start-up table builds,
# compiled for another processor with Debian's cross compiler and run under
# qemu's user-mode emulator: the renderer's vector code for that processor
# family and the tables' arithmetic where long double, byte order and word
# size differ. Only correctness means anything under an emulator. Exits 77,
# which CTest counts as skipped, where the cross compiler or the emulator
# is missing.
#
#   run.sh ARCH SOURCE_DIR BUILD_DIR     ARCH: a Debian architecture below,
#                                        or armhf-neon
set -euo pipefail
arch=$1
root=$2
build=$3

# Each architecture's compiler prefix and qemu's name for it. 32-bit ARM and
# x86 link Highway's library from Debian's own package of it for that
# architecture (multiarch: scripts/setup.sh), found where Debian keeps that
# architecture's libraries, so that the renderer chooses its target at run
# time as the program does there; their tests then run again on a processor
# model with no more than Debian's baseline for them (no NEON; no SSE),
# where plain C++ must be chosen and nothing else may run. The others are
# built for the one target the compiler is set for; armel's (ARMv5, floats
# in software) runs again on an ARM926, as old as Debian's baseline for it.
# Debian 12's Highway never chooses NEON on 32-bit ARM (docs/architecture.md
# says why), so armhf-neon builds for it alone, the compiler told that it
# is there.
flags=() multiarch='' baseline=''
case $arch in
arm64)      triplet=aarch64-linux-gnu qemu=aarch64 ;;
armel)      triplet=arm-linux-gnueabi qemu=arm baseline=arm926 ;;
armhf)      triplet=arm-linux-gnueabihf qemu=arm multiarch=$triplet baseline=cortex-r5f ;;
armhf-neon) triplet=arm-linux-gnueabihf qemu=arm
            # Half floats, which Highway's NEON code declares, need their format named on 32-bit ARM.
            flags=("-DCMAKE_CXX_FLAGS=-mfpu=neon-vfpv4 -mfp16-format=ieee") ;;
i386)       triplet=i686-linux-gnu qemu=i386 multiarch=i386-linux-gnu baseline=pentium2 ;;
ppc64el)    triplet=powerpc64le-linux-gnu qemu=ppc64le ;;
riscv64)    triplet=riscv64-linux-gnu qemu=riscv64 ;;
s390x)      triplet=s390x-linux-gnu qemu=s390x ;;
*) echo "run.sh: no cross build for $arch" >&2; exit 2 ;;
esac
missing=()
command -v "$triplet-g++" >/dev/null || missing+=("$triplet-g++ (g++-$triplet)")
command -v "qemu-$qemu-static" >/dev/null || command -v "qemu-$qemu" >/dev/null ||
    missing+=("qemu-$qemu (qemu-user-static or qemu-user)")
[[ -e /usr/src/googletest/CMakeLists.txt ]] || missing+=("/usr/src/googletest (googletest)")
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "SKIP: no ${missing[*]} here; scripts/setup.sh test installs them where the archive has them"
    exit 77
fi

# shellcheck source=../../scripts/quietbuild.sh
source "$root/scripts/quietbuild.sh"
build_quietly "$build.log" "FAIL: the $arch build failed" "$build" \
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/debian-cross.cmake" \
    -DKIMALLUS_CROSS_TRIPLET="$triplet" -DKIMALLUS_CROSS_MULTIARCH="$multiarch" -DKIMALLUS_CROSS_QEMU="$qemu" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" --
ctest --test-dir "$build" --output-on-failure
if [[ -n $baseline ]]; then
    echo "== again on a $baseline, Debian's baseline for $arch"
    QEMU_CPU=$baseline ctest --test-dir "$build" --output-on-failure -R 'RenderTargets|ExtremeLayouts/SCALAR|tables_O2'
fi
