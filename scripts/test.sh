#!/usr/bin/env bash
# Every test, or the contributor's few.
#
#   scripts/test.sh            installs what is missing of every package
#                              list, builds the project twice (plain in
#                              build/, and with AddressSanitizer and
#                              UndefinedBehaviorSanitizer in build-sanitize/)
#                              and runs every test of each, the second only
#                              if the first's all passed: what CI runs
#   scripts/test.sh --quick    installs only what the unit, tool and script
#                              tests need (packages-run.txt and
#                              packages-quick.txt), builds build/ with its
#                              tests and runs those three groups: minutes
#   scripts/test.sh --help     this text
#
# Either way build/ then has its tests: `cmake --build build && ctest
# --test-dir build -L LABEL` builds what changed and runs one group.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=usage.sh
source "$root/scripts/usage.sh"
usage "[--quick]" "$@"
[[ $* == '' || $* == --quick ]] || refuse "--help says what each runs"
quick=${1:+yes}

# shellcheck source=quietbuild.sh
source "$root/scripts/quietbuild.sh"
build() { # dir, its preset (CMakePresets.json)
    build_quietly "$root/$1.log" "build in $1 failed" "$root/$1" cmake -S "$root" --preset "$2" --
}

if [[ -n $quick ]]; then
    "$root/scripts/setup.sh" run quick
    build build tests
    ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs" -L '^(unit|tool|scripts)$'
    exit
fi

"$root/scripts/setup.sh"
echo "== plain build"
build build tests
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs"

echo "== sanitizer build"
build build-sanitize sanitize
ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error -j "$jobs"
