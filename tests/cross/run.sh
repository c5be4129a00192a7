#!/usr/bin/env bash
# The unit tests of field and motion and the start-up table builds,
# compiled for another processor with Debian's cross compiler and run under
# qemu's user-mode emulator: the renderer's vector code for that processor
# family and the tables' arithmetic where long double, byte order and word
# size differ. Only correctness means anything under an emulator. Exits 77,
# which CTest counts as skipped, where the cross compiler or the emulator
# is missing.
#
#   run.sh ARCH SOURCE_DIR BUILD_DIR     ARCH: a Debian architecture with a
#                                        preset cross-ARCH in CMakePresets.json,
#                                        or armhf-neon
set -euo pipefail
arch=$1
root=$2
build=$3

# Each architecture's build is a preset of CMakePresets.json (cross-ARCH):
# its compiler prefix, qemu's name for it and, for 32-bit ARM and x86, where
# Debian keeps Highway's library for that architecture (multiarch:
# scripts/setup.sh), so that the renderer chooses its target at run time
# as the program does there. Those two then run again on a processor model
# with no more than Debian's baseline for them (no NEON; no SSE), where
# plain C++ must be chosen and nothing else may run. The others are built
# for the one target the compiler is set for; armel's (ARMv5, floats in
# software) runs again on an ARM926, as old as Debian's baseline for it.
# Debian 12's Highway never chooses NEON on 32-bit ARM (docs/architecture.md
# says why), so armhf-neon builds for it alone, the compiler told that it is
# there.
baseline=
case $arch in
armel) baseline=arm926 ;;
armhf) baseline=cortex-r5f ;;
i386) baseline=pentium2 ;;
esac

# Configured on its own first: where the cross compiler, the emulator or
# GoogleTest's source is missing, the toolchain file stops with a line that
# says which, and the test is skipped.
mkdir -p "$(dirname "$build")"
if ! cmake -S "$root" --preset "cross-$arch" -B "$build" >"$build.log" 2>&1; then
    if grep -q 'SKIP: ' "$build.log"; then
        sed -n 's/^-- \(SKIP: .*\)/\1/p' "$build.log"
        exit 77
    fi
    cat "$build.log"
    echo "FAIL: the $arch build did not configure"
    exit 1
fi
# shellcheck source=../../scripts/quietbuild.sh
source "$root/scripts/quietbuild.sh"
build_quietly "$build.log" "FAIL: the $arch build failed" "$build" --
ctest --test-dir "$build" --output-on-failure
if [[ -n $baseline ]]; then
    echo "== again on a $baseline, Debian's baseline for $arch"
    QEMU_CPU=$baseline ctest --test-dir "$build" --output-on-failure -R 'RenderTargets|ExtremeLayouts/SCALAR|tables_O2'
fi
