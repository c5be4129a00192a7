#!/usr/bin/env bash
# The demo's frame rate against the same frame loop with nothing drawn, or
# against itself on the SDL 1.2 library's own way of presenting its frames.
#
#   bench/fps.sh [--present] [--wayland|--xwayland] [build-dir] [seconds-a-run] [rounds] [classic|compat|windows]
#   bench/fps.sh --help     this text
#
# The last argument is the SDL 1.2 library both run on: the classic one or
# the SDL2-based compatibility library (default: the one the system loads);
# or windows: build-dir is the Windows build (scripts/windows.sh, then
# `cmake --build build-windows --target emptyloop`), whose programs run
# under Wine with a prefix in build-dir and write the report to stdout.txt.
# Starts a private Xvfb, then runs the demo and its emptyloop in turn,
# each for the given seconds (default 4) over the given rounds (default 5),
# ends every run with a real Escape key press sent to its window, reads the
# fps from the run's report line and prints the median of each and the
# demo's rate as a share of the empty loop's. Not a test: the figures move
# with whatever else the machine is doing.
#
# --present: the demo as it chooses its way of presenting frames, against
#   the demo with SDL_FRAMEBUFFER_ACCELERATION=1 in its environment, a
#   setting of the user's that leaves the compatibility library its own
#   renderer (OpenGL, where the program would choose X's own framebuffer);
#   the share is then the one's rate over the other's.
# --wayland: in a headless sway (its software renderer, no X server) instead
#   of Xvfb; --xwayland: in the same with Xwayland, on its X display. The
#   programs run as nobody where the script runs as root, and sway's close
#   request ends each run. The compatibility library only; needs sway.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../scripts/usage.sh
source "$root/scripts/usage.sh"
usage "[--present] [--wayland|--xwayland] [build-dir] [seconds-a-run] [rounds] [classic|compat|windows]" "$@"
limits="seconds-a-run: a number above 0, default 4; rounds: a whole number above 0, default 5; --wayland and --xwayland on compat only, --present not on windows"
present=
desktop=x
while [[ ${1:-} == --* ]]; do
    case $1 in
    --present) present=yes ;;
    --wayland|--xwayland) [[ $desktop == x ]] || refuse "$limits"; desktop=${1#--} ;;
    *) refuse "$limits" ;;
    esac
    shift
done
[[ $# -le 4 ]] || refuse "$limits"
seconds=${2:-4}
rounds=${3:-5}
# A run of no time has no rate to speak of: the figures would be noise.
[[ $seconds =~ ^[0-9]+(\.[0-9]+)?$ && $seconds =~ [1-9] ]] || refuse "$limits"
[[ $rounds =~ ^[1-9][0-9]*$ ]] || refuse "$limits"
case ${4:-} in
''|classic|compat|windows) ;;
*) refuse "$limits" ;;
esac
# Only the compatibility library has a Wayland driver or presents through
# SDL's renderers.
[[ $desktop == x || ${4:-compat} == compat ]] || refuse "$limits"
[[ -z $present || ${4:-} != windows ]] || refuse "$limits"
build=$(cd "${1:-$root/build}" && pwd)
demo=$build/app/kimallusmylly
empty=$build/app/emptyloop
run=()
if [[ ${4:-} == windows ]]; then
    demo+=.exe
    empty+=.exe
    export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        WINEPATH=$build/deps/prefix/bin
    run=(wine)
    if [[ ! -e $WINEPREFIX/system.reg ]]; then
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
fi
for exe in "$demo" "$empty"; do
    [[ -x $exe ]] || { echo "fps.sh: $exe is missing; build the project first" >&2; exit 1; }
done

# shellcheck source=../scripts/xserver.sh
source "$root/scripts/xserver.sh"

# The system's libSDL-1.2.so.0 is one of the two (the compatibility library
# names its file libSDL-1.2.so.1.2.<release>); Debian 12 keeps the
# compatibility library beside the classic one in sdl12-compat/.
if [[ ${4:-} == windows ]]; then
    system=$build/deps/prefix/bin/SDL.dll kind=windows
else
    system=$(loaded_sdl "$demo") || { echo "fps.sh: the demo loads no libSDL-1.2.so.0" >&2; exit 1; }
    if [[ $system =~ libSDL-1\.2\.so\.1\.2\.[0-9]+$ ]]; then kind=compat; else kind=classic; fi
fi
library=${4:-$kind}
[[ $desktop == x ]] || library=compat
case $library in
"$kind") ;;
compat)
    [[ -e $(dirname "$system")/sdl12-compat/libSDL-1.2.so.0 ]] ||
        { echo "fps.sh: no compatibility library beside $system (apt-get install libsdl1.2-compat)" >&2; exit 1; }
    LD_LIBRARY_PATH=$(dirname "$system")/sdl12-compat${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
    export LD_LIBRARY_PATH ;;
classic)
    echo "fps.sh: the system's SDL 1.2 is the compatibility library; there is no classic one here" >&2; exit 1 ;;
esac
if [[ ${#run[@]} -gt 0 ]]; then
    echo "SDL 1.2 library: $library, $system"
else
    echo "SDL 1.2 library: $library, $(loaded_sdl "$demo")"
fi

work=$(mktemp -d)
cleanup() {
    if [[ -n $demo_pid ]]; then stop_process "$demo_pid"; fi
    stop_xvfb
    stop_sway
    rm -rf "$work"
}
trap cleanup EXIT

# The demo's desktop: Xvfb, or a headless sway (scripts/xserver.sh), its
# programs run as its user by $as_user.
as_user=()
if [[ $desktop == x ]]; then
    start_xvfb "$work" || { echo "fps.sh: $why:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
else
    command -v sway >/dev/null || { echo "fps.sh: --$desktop needs sway (apt-get install sway)" >&2; exit 1; }
    [[ $desktop == wayland ]] || command -v Xwayland >/dev/null ||
        { echo "fps.sh: --xwayland needs Xwayland (apt-get install xwayland)" >&2; exit 1; }
    start_sway "$work" "$desktop" || { echo "fps.sh: $why:" >&2; cat "$work/sway.log" >&2; exit 1; }
    as_user=("${sway_user[@]}")
    if [[ $desktop == xwayland ]]; then
        # The X display sway gives its own clients; none without Xwayland,
        # and then the programs would take Wayland.
        xdisplay=
        for _ in $(seq 100); do
            "${as_user[@]}" swaymsg exec "echo \$DISPLAY >$wl/display" >/dev/null || true
            sleep 0.3
            xdisplay=$(cat "$wl/display" 2>/dev/null) || xdisplay=
            [[ -z $xdisplay ]] || break
        done
        [[ -n $xdisplay ]] || { echo "fps.sh: sway gave no X display (apt-get install xwayland)" >&2; exit 1; }
        as_user+=(DISPLAY="$xdisplay")
    fi
    sway_program "$demo"
    demo=$sway_prog
    sway_program "$empty"
    empty=$sway_prog
fi

sway_window() { # PID: the program's window is on sway's tree
    local _
    for _ in $(seq 300); do
        "${as_user[@]}" swaymsg -t get_tree | grep -q '"name": "Kimallusmylly"' && return 0
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}

# One run of the program the words name, VAR=VALUE words first: start, wait
# for its window, let it run, press Escape (or ask sway to close it); the
# rate from its report in $fps. Run in this shell, not in a command
# substitution, so that demo_pid is the one the EXIT trap sees.
fps_of() { # [VAR=VALUE]... executable
    local exe=${*: -1}
    start_demo "$work" "${as_user[@]}" "${@:1:$#-1}" "${run[@]}" "$exe"
    if [[ $desktop == x ]]; then
        wait_demo_window "$demo_pid" 30 || { echo "fps.sh: no window from $*:" >&2; cat "$work/out" "$work/err" >&2; exit 1; }
        sleep "$seconds"
        escape_demo "$demo_pid" 30 || { echo "fps.sh: $* did not stop on Escape" >&2; exit 1; }
    else
        sway_window "$demo_pid" || { echo "fps.sh: no window from $*:" >&2; cat "$work/out" "$work/err" >&2; exit 1; }
        sleep "$seconds"
        "${as_user[@]}" swaymsg '[title="^Kimallusmylly$"] kill' >/dev/null || true
    fi
    wait_demo_exit "$demo_pid" 30 || true
    demo_pid=
    if [[ ${#run[@]} -gt 0 ]]; then
        # SDL's shim wrote the report beside the program, once Wine is done.
        wineserver -w
        tr -d '\r' <"$(dirname "$exe")/stdout.txt" >"$work/out"
    fi
    read_report "$work/out" || { echo "fps.sh: no report from $* ($why):" >&2; cat "$work/out" "$work/err" >&2; exit 1; }
    fps=$report_fps
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# What the demo is measured against, and the names both go by.
if [[ -n $present ]]; then
    other=(SDL_FRAMEBUFFER_ACCELERATION=1 "$demo")
    one="chosen path" two="library's own path" share=chosen/own
else
    other=("$empty")
    one=demo two="empty loop" share=demo/empty
fi
: >"$work/one"
: >"$work/two"
: >"$work/ratio"
for round in $(seq "$rounds"); do
    fps_of "$demo"
    d=$fps
    fps_of "${other[@]}"
    e=$fps
    r=$(awk -v d="$d" -v e="$e" 'BEGIN { printf "%.1f", 100 * d / e }')
    echo "round $round: $one $d fps, $two $e fps, $share $r%"
    echo "$d" >>"$work/one"
    echo "$e" >>"$work/two"
    echo "$r" >>"$work/ratio"
done
# The machine's speed drifts over a run; a round's two runs are seconds
# apart, so the median of the rounds' own ratios is the steadier figure.
d=$(median <"$work/one")
e=$(median <"$work/two")
r=$(median <"$work/ratio")
awk -v d="$d" -v e="$e" -v r="$r" -v one="$one" -v two="$two" -v share="$share" \
    'BEGIN { printf "median: %s %.1f fps, %s %.1f fps, %s %.1f%% (median of rounds %.1f%%)\n", one, d, two, e, share, 100 * d / e, r }'
