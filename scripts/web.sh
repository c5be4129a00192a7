#!/usr/bin/env bash
# The demo as a web page: installs what is missing of what the page needs
# (scripts/packages-page.txt), builds it into build-web/ with emscripten and
# serves it on 127.0.0.1. --test and the benchmarks install every list, as
# the tests do: they drive the page in browsers.
#
#   scripts/web.sh [PORT]          builds, serves, prints the page in one
#                                  file and the address; a free port is picked
#                                  when none is given
#   scripts/web.sh --build         builds only (build-web/page/ and the page
#                                  in one file) and prints the one file's path
#   scripts/web.sh --test SNAPSHOT_TOOL
#                                  the page, served and in one file opened from
#                                  disk, in headless chromium and firefox-esr
#                                  and in WebKitGTK on a private X server,
#                                  against frames drawn by the snapshot tool of
#                                  a desktop build, and the server against
#                                  malformed requests
#   scripts/web.sh --bench [SECONDS [ROUNDS]]
#                                  the page's frame rate against its empty loop,
#                                  ROUNDS rounds (5) of SECONDS-long runs (4)
#   scripts/web.sh --lighthouse [ROUNDS]
#                                  the served page's Lighthouse performance as
#                                  a phone and as a desktop, ROUNDS rounds (5)
#   scripts/web.sh --help          this text
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-web

# Arguments are checked before the packages and the build, which take minutes
# the first time.
# shellcheck source=usage.sh
source "$root/scripts/usage.sh"
usage "[PORT] | --build | --test SNAPSHOT_TOOL | --bench [SECONDS [ROUNDS]] | --lighthouse [ROUNDS]" "$@"
case "${1:-}" in
--build)
    [[ $# -eq 1 ]] || refuse "--build takes nothing after it"
    ;;
--test)
    [[ $# -eq 2 && $2 != -* ]] || refuse "--test takes the snapshot tool's path"
    ;;
--bench)
    [[ $# -le 3 && ${2:-4} =~ ^[0-9]{0,6}\.?[0-9]{1,6}$ && ${2:-4} =~ [1-9] &&
       ${3:-5} =~ ^[0-9]{1,6}$ ]] && ((10#${3:-5} > 0)) ||
        refuse "SECONDS a positive number, ROUNDS a positive whole number"
    ;;
--lighthouse)
    [[ $# -le 2 && ${2:-5} =~ ^[0-9]{1,6}$ ]] && ((10#${2:-5} > 0)) ||
        refuse "ROUNDS a positive whole number"
    ;;
*)
    [[ $# -le 1 && ${1:-0} =~ ^[0-9]{1,5}$ ]] && ((10#${1:-0} <= 65535)) ||
        refuse "PORT from 0 to 65535; 0 or none: any free one"
    ;;
esac

# The page alone needs emscripten and little else; its test and benchmark
# drive it in browsers, with a desktop build's snapshot tool for the frames.
case "${1:-}" in
--test|--bench|--lighthouse) "$root/scripts/setup.sh" all ;;
*) "$root/scripts/setup.sh" page ;;
esac
# Debian's emcc runs its JavaScript steps under node and looks for Debian's
# own modules (acorn) where Debian's node would; another node needs the way.
if [[ -d /usr/share/nodejs ]]; then
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
fi

# shellcheck source=quietbuild.sh
source "$root/scripts/quietbuild.sh"
build_page() {
    build_quietly "$build.log" "web.sh: the page did not build" "$build" \
        emcmake cmake -S "$root" --preset page --
}

# The page in one file (web/single-file.cmake): opens from disk, no server.
single=$build/kimallusmylly.html
say_single() {
    echo "The page in one file, to open from disk: $single"
}

# The browser driver, at the version web/package-lock.json pins, installed
# once into build-web/npm and again only when the lock file changes.
install_driver() {
    local dir=$build/npm
    if ! cmp -s "$root/web/package-lock.json" "$dir/package-lock.json" ||
       [[ ! -d $dir/node_modules ]]; then
        mkdir -p "$dir"
        cp "$root/web/package.json" "$root/web/package-lock.json" "$dir/"
        (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) >&2
    fi
    export NODE_PATH=$dir/node_modules${NODE_PATH:+:$NODE_PATH}
}

case "${1:-}" in
--build)
    build_page
    say_single
    ;;
--test)
    build_page
    install_driver
    # WebKitGTK draws in an X window, on a private X server of its own.
    # shellcheck source=xserver.sh
    source "$root/scripts/xserver.sh"
    xdir=$(mktemp -d)
    trap 'stop_xvfb; rm -rf "$xdir"' EXIT
    start_xvfb "$xdir" --size 1600x1200 || { echo "web.sh: $why" >&2; exit 1; }
    node "$root/tests/web/page_test.js" "$build/page" "$2" "$single"
    ;;
--bench)
    build_page
    install_driver
    exec node "$root/bench/page_bench.js" "$build/page" "${2:-4}" "${3:-5}"
    ;;
--lighthouse)
    build_page
    install_driver
    exec node "$root/bench/lighthouse_bench.js" "$build/page" "$((10#${2:-5}))"
    ;;
''|[0-9]*)
    build_page
    say_single
    exec node "$root/web/serve.js" "$build/page" "${1:-0}"
    ;;
esac
