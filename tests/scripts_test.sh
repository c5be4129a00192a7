#!/usr/bin/env bash
# The project's shell scripts.
#
#   scripts_test.sh shellcheck   every shell script (*.sh, and any file that
#                                starts as one), as the tree holds them when
#                                the test runs, clean at warning level
#   scripts_test.sh arguments    unknown options, bad numbers and ports
#                                refused with one usage line and status 2,
#                                and --help answered, before anything is
#                                installed, built or started
#   scripts_test.sh presets      every preset a script or test configures
#                                with is in CMakePresets.json, and nothing
#                                but the presets and CMakeLists.txt sets the
#                                build type
#   scripts_test.sh links        every relative link of README.md and docs/
#                                names a file there, and its #anchor a heading
#   scripts_test.sh format       every C++ file as clang-format writes it with
#                                .clang-format; skipped (77) without it
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

fail() {
    echo "FAIL: $*"
    exit 1
}

# The project's own files into files[]: a checkout's, those not yet
# committed too; in a tree that is no checkout, or lies inside another's (a
# source package unpacked in a build folder), what is not a build's.
project_files() {
    if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$root" ]]; then
        mapfile -t files < <(git ls-files --cached --others --exclude-standard)
    else
        mapfile -t files < <(find . \( -name 'build*' -o -name 'obj-*' -o -name node_modules -o -name .git \
            -o -path ./debian/.debhelper -o -path ./debian/tmp -o -path ./debian/kimallusmylly \) -prune -o -type f -print)
    fi
}

case ${1:-} in
shellcheck)
    command -v shellcheck >/dev/null || fail "shellcheck is not installed (scripts/setup.sh quick installs it)"
    # Every .sh file, and every other file that starts as a shell script (.ci/run).
    project_files
    scripts=()
    for file in "${files[@]}"; do
        if [[ $file == *.sh ]] || { [[ -f $file ]] && head -c 64 "$file" | head -1 | grep -qE '^#!.*\b(ba)?sh$'; }; then
            scripts+=("$file")
        fi
    done
    [[ ${#scripts[@]} -gt 0 ]] || fail "no shell scripts found under $root"
    # Sourced files are followed from the folder of the script that sources them.
    shellcheck --external-sources --source-path=SCRIPTDIR --severity=warning "${scripts[@]}"
    echo "ok: ${#scripts[@]} scripts"
    ;;
arguments)
    # Everything that installs, builds or starts, found first on the PATH as
    # a stand-in that writes down that it was called.
    stand_ins=$(mktemp -d)
    trap 'rm -rf "$stand_ins"' EXIT
    for tool in apt-get apt-cache dpkg-query sudo cmake emcmake dpkg-source dpkg-buildpackage node npm Xvfb debootstrap chroot; do
        printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$tool" "$stand_ins" >"$stand_ins/$tool"
        chmod +x "$stand_ins/$tool"
    done
    untouched() { # what was asked
        [[ ! -e $stand_ins/called ]] || fail "$*: called $(cat "$stand_ins/called") before checking its arguments"
    }
    refused() { # expected message, command...: one usage line on stderr, status 2
        local want=$1 out status=0
        shift
        out=$(PATH=$stand_ins:$PATH "$@" 2>&1 >/dev/null) || status=$?
        untouched "$@"
        [[ $status -eq 2 ]] || fail "$* exited $status, not 2"
        [[ $out == *"$want"* ]] || fail "$*: no '$want' in: $out"
        [[ $out != *$'\n'* ]] || fail "$*: more than the usage line: $out"
    }
    answered() { # expected text, command...: --help's usage on stdout, status 0
        local want=$1 out status=0
        shift
        out=$(PATH=$stand_ins:$PATH "$@" 2>/dev/null) || status=$?
        untouched "$@"
        [[ $status -eq 0 ]] || fail "$* exited $status, not 0"
        [[ $out == *"$want"* ]] || fail "$*: no '$want' in: $out"
    }
    # Every user command, each with words it takes and one too many: --help
    # answered, and refused with anything after it; an option it does not
    # know, and one word too many, refused.
    commands=(
        "scripts/run.sh|"
        "scripts/package.sh|build"
        "scripts/test.sh|--quick"
        "scripts/setup.sh|run page"
        "scripts/web.sh|--bench 4 5"
        "scripts/windows.sh|build-windows"
        "scripts/windows-deps.sh|deps"
        "scripts/fresh-debian.sh|--commands run trixie . HEAD"
        "bench/fps.sh|build 4 5 compat"
    )
    for entry in "${commands[@]}"; do
        command=${entry%%|*}
        read -ra words <<<"${entry#*|}"
        answered "$command" "$command" --help
        answered "$command" "$command" -h
        refused "usage: $command" "$command" --help "${words[@]}" extra
        refused "usage: $command" "$command" --bogus "${words[@]}"
        refused "usage: $command" "$command" "${words[@]}" --bogus
        refused "usage: $command" "$command" "${words[@]}" extra
    done
    # Words each takes in their place only, and options run together.
    refused "usage: scripts/setup.sh" scripts/setup.sh run bogus
    for args in '' 'a b'; do
        # shellcheck disable=SC2086 # the words are the arguments
        refused "usage: scripts/windows-deps.sh" scripts/windows-deps.sh $args
    done
    for args in --help-me --build=x '--build x' --test '--test --build'; do
        # shellcheck disable=SC2086 # the words are the arguments
        refused "usage: scripts/web.sh" scripts/web.sh $args
    done
    for args in '' '--commands run' '--commands run,nothing trixie' '--commands package trixie' \
        'trixie --commands run'; do
        # shellcheck disable=SC2086 # the words are the arguments
        refused "usage: scripts/fresh-debian.sh" scripts/fresh-debian.sh $args
    done
    for seconds in abc -1 1e3 ' 1' 0x10; do
        refused "RUN_SECONDS must be a number" env RUN_SECONDS="$seconds" DISPLAY= scripts/run.sh
    done
    # The build folder is never reached: these fail on their numbers first.
    for args in x 0 0.0 '1 0' '1 x' '1 1.5' '1 2 other' '1 2 compat extra'; do
        # shellcheck disable=SC2086 # the words are the arguments
        refused "usage: bench/fps.sh" bench/fps.sh /nonexistent $args
    done
    # Its options, and the libraries they cannot run on.
    refused "usage: bench/fps.sh" bench/fps.sh --bogus /nonexistent
    refused "usage: bench/fps.sh" bench/fps.sh --wayland --xwayland /nonexistent
    refused "usage: bench/fps.sh" bench/fps.sh --present /nonexistent 1 2 windows
    refused "usage: bench/fps.sh" bench/fps.sh --xwayland /nonexistent 1 2 classic
    # The page's script checks its port and benchmark figures before setup
    # and build, its benchmark before it loads the browser driver.
    for args in 8080x 70000 '80 81' '--bench x' '--bench 4 0' '--bench 0' '--bench 1e3' '--lighthouse 0' \
        '--lighthouse x' '--lighthouse 2 3'; do
        # shellcheck disable=SC2086 # the words are the arguments
        refused "usage: scripts/web.sh" scripts/web.sh $args
    done
    # The page's benchmark itself, which is node's to run: node comes with
    # the whole test command's packages, not with the contributor's.
    if command -v node >/dev/null; then
        status=0
        out=$(node bench/page_bench.js /nonexistent 4 five 2>&1 >/dev/null) || status=$?
        [[ $status -eq 2 && $out == *"usage: node page_bench.js"* ]] || fail "page_bench.js exited $status: $out"
        status=0
        out=$(node bench/lighthouse_bench.js /nonexistent five 2>&1 >/dev/null) || status=$?
        [[ $status -eq 2 && $out == *"usage: node lighthouse_bench.js"* ]] ||
            fail "lighthouse_bench.js exited $status: $out"
        echo "ok"
    else
        echo "ok, but for page_bench.js and lighthouse_bench.js: no node here (scripts/setup.sh test installs it)"
    fi
    ;;
presets)
    listed=$(cmake --list-presets=all 2>&1) || fail "cmake --list-presets: $listed"
    mapfile -t used < <(grep -rhoE -- '--preset[ =]"?[a-z0-9$-]+' scripts tests bench | sed -E 's/^--preset[ =]"?//' | sort -u)
    [[ ${#used[@]} -gt 0 ]] || fail "no script configures with a preset"
    # tests/cross/run.sh makes its preset's name of the processor's, one
    # cross test for each in tests/CMakeLists.txt.
    read -ra arches < <(sed -n 's/^ *foreach(arch \(.*\))$/\1/p' tests/CMakeLists.txt)
    [[ ${#arches[@]} -gt 0 ]] || fail "no cross tests in tests/CMakeLists.txt"
    for preset in "${used[@]}" "${arches[@]/#/cross-}"; do
        [[ $preset == *'$'* ]] && continue
        grep -qF "\"$preset\"" <<<"$listed" || fail "no preset $preset in CMakePresets.json"
    done
    # Every configure line of the project's, in the scripts, the tests and
    # the docs, through a preset, and the build type set once, in
    # CMakeLists.txt (and the page's, in its preset). windows-deps.sh
    # configures a dependency, not this project.
    project_files
    searched=()
    for file in "${files[@]}"; do
        case ${file##*/} in CMakeLists.txt | CMakePresets.json | windows-deps.sh | scripts_test.sh) continue ;; esac
        [[ -f $file ]] && searched+=("$file")
    done
    search() { grep -nIE "$1" "${searched[@]}" /dev/null || true; }
    elsewhere=$(search '\bcmake\b.* -[SB] ' | grep -v -- '--preset' || true)
    [[ -z $elsewhere ]] || fail "configured without a preset:"$'\n'"$elsewhere"
    elsewhere=$(search CMAKE_BUILD_TYPE | grep -v '^[^:]*\.md:' || true)
    [[ -z $elsewhere ]] || fail "the build type set outside CMakeLists.txt and CMakePresets.json:"$'\n'"$elsewhere"
    echo "ok: every preset in use is there, ${#arches[@]} of them for the cross tests"
    ;;
format)
    # Debian 12's clang-format (14) and those of 13 and testing (19, 21)
    # write the tree alike with .clang-format; none is needed to build, so
    # where it is missing (a package build) this says so and is skipped.
    if ! command -v clang-format >/dev/null; then
        echo "SKIP: clang-format is not installed (scripts/setup.sh quick installs it)"
        exit 77
    fi
    project_files
    sources=()
    for file in "${files[@]}"; do
        [[ ($file == *.cpp || $file == *.h) && -f $file ]] && sources+=("$file")
    done
    [[ ${#sources[@]} -gt 0 ]] || fail "no C++ files found under $root"
    if ! out=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1); then
        head -40 <<<"$out"
        fail "clang-format writes these otherwise (clang-format -i FILE... writes them so)"
    fi
    echo "ok: ${#sources[@]} files, $(clang-format --version | grep -o 'version [0-9.]*')"
    ;;
links)
    # Markdown outside code blocks: each "](target)" one line, FILE TARGET.
    links_of() {
        awk -v f="$1" '/^ *```/ { code = !code; next } !code {
            while (match($0, /\]\([^) ]+\)/)) {
                print f, substr($0, RSTART + 2, RLENGTH - 3); $0 = substr($0, RSTART + RLENGTH) } }' "$1"
    }
    # The anchors a page's headings get: lower case, spaces as hyphens, all
    # but letters, digits, hyphens and underscores dropped, a repeat numbered.
    anchors_of() {
        awk '/^ *```/ { code = !code; next } !code && /^#+ / {
            sub(/^#+ +/, ""); s = tolower($0); gsub(/ /, "-", s); gsub(/[^[:alnum:]_-]/, "", s)
            n = seen[s]++; print (n ? s "-" n : s) }' "$1"
    }
    shopt -s nullglob
    pages=(README.md docs/*.md)
    checked=0
    for page in "${pages[@]}"; do
        while read -r from target; do
            case $target in http://* | https://* | mailto:*) continue ;; esac
            file=${target%%#*} anchor=
            [[ $target == *'#'* ]] && anchor=${target#*#}
            dest=$(dirname "$from")/$file
            [[ -n $file ]] || dest=$from
            [[ -e $dest ]] || fail "$from links to $target: no $dest"
            if [[ -n $anchor ]]; then
                [[ $dest == *.md ]] || fail "$from links to $target: an anchor in a file that is not a page"
                anchors_of "$dest" | grep -qxF -- "$anchor" || fail "$from links to $target: no heading there makes #$anchor"
            fi
            checked=$((checked + 1))
        done < <(links_of "$page")
    done
    echo "ok: $checked links in ${#pages[@]} pages"
    ;;
*)
    fail "usage: scripts_test.sh shellcheck|arguments|links"
    ;;
esac
