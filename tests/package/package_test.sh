#!/usr/bin/env bash
# The installed program, as a user and as a distribution get it.
#
#   package_test.sh install BUILD_DIR VERSION
#                   cmake --install into a scratch prefix
#   package_test.sh deb OUT VERSION
#                   scripts/package.sh OUT, as a user runs it, then check
#   package_test.sh check OUT [VERSION]
#                   the package in OUT: the .deb's fields and files, the
#                   desktop entry's and the AppStream metainfo's validators,
#                   lintian --pedantic on the source package and both binary
#                   packages, and hardening on the program
#   package_test.sh hardening PROGRAM
#                   hardening-check on PROGRAM: every feature that this
#                   release's compiler and dpkg-buildflags, with
#                   hardening=+all, give any program
#   package_test.sh autopkgtest OUT
#                   OUT's package installed, with its tests' dependencies, in
#                   a fresh minimal root of this machine's release, and its
#                   autopkgtest run there (debian/tests)
#   package_test.sh again OUT OTHER
#                   the source package OUT holds, built again in the folder
#                   OTHER with another locale, time zone, umask, home and
#                   number of jobs, its .debs the same bytes as OUT's
#
# Nothing is installed on the machine itself: the package is unpacked with
# dpkg-deb -x into a scratch directory, or installed in the autopkgtest's
# root.
set -euo pipefail
case=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
    done
    # Never into a root something is still mounted in.
    grep -q " $work/" /proc/mounts || rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [[ ! -s $work/out ]] || { echo "--- its output:"; cat "$work/out"; }
    exit 1
}

# Files (not directories) under $1, relative to it, sorted.
files_under() { (cd "$1" && find . -type f -o -type l | sort); }

# What is installed, under a prefix: the program, its manual page, the desktop
# menu entry and its icon, the AppStream metainfo (both named by the component
# ID), the licence and the changelog.
app_id=org.example.kimallusmylly
installed="./bin/kimallusmylly
./share/applications/$app_id.desktop
./share/doc/kimallusmylly/changelog.gz
./share/doc/kimallusmylly/copyright
./share/icons/hicolor/256x256/apps/kimallusmylly.png
./share/man/man1/kimallusmylly.1.gz
./share/metainfo/$app_id.metainfo.xml"

# The source package's name and version, and the packages' file names.
name=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Source 2>/dev/null) || name=kimallusmylly
debian_version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version 2>/dev/null) || debian_version=
arch=$(dpkg --print-architecture 2>/dev/null) || arch=
debs() { # OUT: the .deb and its debug symbols' package
    echo "$1/${name}_${debian_version}_$arch.deb" "$1/$name-dbgsym_${debian_version}_$arch.deb"
}
needs() { # TOOL PACKAGE...
    command -v "$1" >/dev/null || fail "$1 is not installed (package ${*:2}; scripts/setup.sh installs it)"
}

# The Debian package's cases need Debian's package tools.
[[ $case == install ]] || command -v dpkg-deb >/dev/null || { echo "skipped: no dpkg-deb, not a Debian system"; exit 77; }

case $case in
install)
    build=$2
    cmake --install "$build" --prefix "$work/prefix" >"$work/out" 2>&1 || fail "cmake --install failed"
    [[ -x $work/prefix/bin/kimallusmylly ]] || fail "no executable bin/kimallusmylly under the prefix"
    got=$(files_under "$work/prefix")
    [[ $got == "$installed" ]] || fail "installed:"$'\n'"$got"$'\n'"expected:"$'\n'"$installed"
    ;;
deb)
    out=$2
    version=$3
    [[ $debian_version == "$version" ]] || fail "debian/changelog's newest version is $debian_version, the project's $version"
    # The first of the two builds the again case compares: the C locale,
    # UTC and the usual umask.
    rm -rf "$out"
    (umask 022 && LC_ALL=C TZ=UTC "$root/scripts/package.sh" "$out") >"$work/out" 2>&1 ||
        fail "scripts/package.sh failed"
    read -r deb _ < <(debs "$out")
    [[ $(tail -1 "$work/out") == "$deb" ]] || fail "package.sh did not end with the .deb's path, $deb"
    grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$out/package.log" ||
        fail "the package's build ran no tests, or not all passed"
    ;&
check)
    out=$2
    version=${3:-$debian_version}
    read -r deb dbgsym < <(debs "$out")
    [[ -f $deb && -f $dbgsym ]] || fail "no $deb and $dbgsym"

    field() { dpkg-deb -f "$deb" "$1"; }
    [[ $(field Package) == kimallusmylly ]] || fail "Package: $(field Package)"
    [[ $(field Version) == "$version" ]] || fail "Version: $(field Version), project is $version"
    [[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
    [[ $(field Depends) =~ (^|, )libsdl1\.2debian( |,|$) ]] || fail "Depends does not name SDL 1.2: $(field Depends)"
    [[ -n $(field Maintainer) && -n $(field Description) ]] || fail "no Maintainer or Description"

    # The files under /usr, and only the program executable.
    contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $NF}' | sort -k2)
    want=$(sed 's,^\./,./usr/,' <<<"$installed" | awk '{print (/bin\// ? "-rwxr-xr-x " : "-rw-r--r-- ") $0}')
    [[ $contents == "$want" ]] || fail "package contents:"$'\n'"$contents"$'\n'"expected:"$'\n'"$want"

    # The menu entry, by the desktop's own rules.
    dpkg-deb -x "$deb" "$work/root"
    desktop=$work/root/usr/share/applications/$app_id.desktop
    needs desktop-file-validate desktop-file-utils
    desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
    grep -qx 'Terminal=true' "$desktop" ||
        fail "the menu entry must open a terminal, where the report line is seen"

    # What software centres read: the AppStream metainfo, by AppStream's own
    # validator (no error or warning; --no-net: no address in it is
    # fetched), alone and in the unpacked tree (where the desktop entry it
    # launches must be), named by its component ID, and with the changelog's
    # newest entry, this version, as its newest release.
    metainfo=$work/root/usr/share/metainfo/$app_id.metainfo.xml
    needs appstreamcli appstream
    # AppStream 1.0 (Debian 13) warns of a missing homepage address; the
    # project has none to give, so that warning alone becomes a note. 0.16
    # (Debian 12) neither checks it nor takes an override of it.
    as_version=$(appstreamcli --version | sed -nE 's/^AppStream version: ([0-9]+)\..*/\1/p')
    as_options=(--no-net --pedantic)
    homepage_lowered=
    if [[ ${as_version:-0} -ge 1 ]]; then
        as_options+=(--override=url-homepage-missing=info)
        homepage_lowered=1
    fi
    appstream_check() { # validate FILE or validate-tree ROOT
        appstreamcli "$1" "${as_options[@]}" "$2" >"$work/appstream" 2>&1 ||
            { cat "$work/appstream"; fail "the AppStream metainfo does not pass appstreamcli $1"; }
        cat "$work/appstream"
    }
    appstream_check validate "$metainfo"
    appstream_check validate-tree "$work/root"
    grep -qF "<id>$app_id</id>" "$metainfo" || fail "the metainfo's component ID is not $app_id"
    grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $app_id.desktop"
    changes=$(gzip -dc "$work/root/usr/share/doc/kimallusmylly/changelog.gz")
    changes_version=$(sed -nE '1s/^kimallusmylly \(([^)]*)\).*/\1/p' <<<"$changes")
    [[ $changes_version == "$version" ]] || fail "the changelog's newest entry is '$changes_version', not $version"
    changes_date=$(sed -nE '/^ -- .*>  (.+)$/{s//\1/p;q}' <<<"$changes")
    [[ -n $changes_date ]] || fail "no date in the changelog's newest entry"
    changes_date=$(date -u -d "$changes_date" +%F) || fail "the changelog's date is not a date: $changes_date"
    release=$(grep -m1 -oE '<release [^>]*>' "$metainfo") || fail "no release in the metainfo"
    [[ $release == *" version=\"$version\""* && $release == *" date=\"$changes_date\""* ]] ||
        fail "the metainfo's newest release is $release, the changelog's $version of $changes_date"

    # What a distribution checks before it takes a package: nothing from
    # lintian, pedantic notes included, on the source package and both
    # binary packages. Debian 13's lintian runs `appstreamcli validate-tree`
    # itself, with nothing lowered, and warns if it fails; that warning is
    # taken only where the homepage one was lowered above and the same check
    # passed with nothing else to say against the metainfo.
    needs lintian lintian
    lintian --pedantic --display-info --fail-on error "$out/${name}_$debian_version.dsc" "$deb" "$dbgsym" \
        >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian"; }
    cat "$work/lintian"
    # The source package is written for Debian 12, the oldest release it is
    # built on, whose tools need what later ones make their default or move
    # past: a later lintian's notes that its policy version (4.6.2, as
    # Debian 12's lintian warns of any newer), debhelper compat level (13,
    # Debian 12's), Priority: optional and Rules-Requires-Root: no (without
    # which Debian 12's dpkg builds as root) are older or more than need be
    # are taken.
    later='out-of-date-standards-version|package-uses-old-debhelper-compat-version'
    later+='|redundant-priority-optional-field|redundant-rules-requires-root-no-field'
    problems=$(grep -E '^[EWIP]: ' "$work/lintian" | grep -vE "^[IP]: kimallusmylly source: ($later) " || true)
    if [[ -n $homepage_lowered ]]; then
        problems=$(grep -vx 'W: kimallusmylly: appstream-metadata-validation-failed .*' <<<"$problems" || true)
    fi
    [[ -z $problems ]] || fail "lintian has something to say:"$'\n'"$problems"

    "$0" hardening "$work/root/usr/bin/kimallusmylly"
    ;;
hardening)
    # Debian's hardening, all of it: every feature hardening-check knows
    # that this release's compiler and dpkg-buildflags give a program at all.
    # A one-line program built with the same flags shows which: Debian 12's
    # dpkg sets no control-flow protection, Debian 13's compiler marks no
    # program as having it (dpkg's own lack it), and branch protection is
    # 64-bit ARM's.
    needs hardening-check "hardening-check, or devscripts before it"
    needs cc build-essential
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    printf 'int main(void) { return 0; }\n' >"$work/probe.c"
    # shellcheck disable=SC2046 # the flags are words
    cc $(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get LDFLAGS) \
        "$work/probe.c" -o "$work/probe" || fail "the probe did not build"
    probe=$(hardening-check "$work/probe" 2>&1 || true)
    skip=()
    grep -q '^ Control flow integrity: no' <<<"$probe" && skip+=(--nocfprotection)
    grep -q '^ Branch Protection: no' <<<"$probe" && skip+=(--nobranchprotection)
    [[ ${#skip[@]} -eq 0 ]] || echo "not asked of the program, which no program built here can have: ${skip[*]}"
    hardening-check "${skip[@]}" "$2" >"$work/hardening" 2>&1 || { cat "$work/hardening"; fail "hardening-check"; }
    cat "$work/hardening"
    ;;
autopkgtest)
    out=$2
    needs autopkgtest autopkgtest
    needs debootstrap debootstrap
    [[ $(id -u) -eq 0 ]] || { echo "skipped: the autopkgtest's root is made and entered as root"; exit 77; }
    read -r deb _ < <(debs "$out")
    [[ -f $deb ]] || fail "no $deb: package_deb makes it"
    # A minimal root of this machine's release from its archive, in which
    # autopkgtest installs the package and what its test depends on; the
    # machine itself is left alone. Its own /proc, the device nodes
    # debootstrap made, and the machine's terminals, where apt logs.
    # shellcheck source=../../scripts/mirror.sh
    source "$root/scripts/mirror.sh"
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [[ -n $release ]] || fail "no VERSION_CODENAME in /etc/os-release"
    testbed=$work/testbed
    debian_root "$testbed" "$release" >"$work/out" 2>&1 || fail "no minimal $release root"
    mount -t proc proc "$testbed/proc"
    mounted+=("$testbed/proc")
    mount --bind /dev/pts "$testbed/dev/pts"
    mounted+=("$testbed/dev/pts")
    status=0
    autopkgtest --apt-upgrade --output-dir "$work/results" "$deb" "$out/${name}_$debian_version.dsc" \
        -- chroot "$testbed" || status=$?
    [[ $status -eq 0 ]] || fail "autopkgtest ended with $status"
    ;;
again)
    out=$2
    other=$3
    read -r -a first < <(debs "$out")
    [[ -f ${first[0]} ]] || fail "no ${first[0]}: package_deb makes it"
    # Later, deeper, in another locale (C.UTF-8, which every system has)
    # and time zone (GMT-14, one of reprotest's), with another umask, an
    # empty home and one job. Without the tests, which build and run after
    # the program and touch none of the package's files: that the two builds
    # still agree shows as much.
    rm -rf "$other"
    mkdir -p "$other" "$work/home"
    (umask 002 && HOME=$work/home LC_ALL=C.UTF-8 LANGUAGE=et:fr TZ=GMT-14 DEB_BUILD_OPTIONS="nocheck parallel=1" \
        "$root/scripts/package.sh" "$other") >"$work/out" 2>&1 || fail "scripts/package.sh $other failed"
    read -r -a second < <(debs "$other")
    for i in 0 1; do
        cmp -s "${first[i]}" "${second[i]}" && continue
        if command -v diffoscope >/dev/null; then
            diffoscope --text - "${first[i]}" "${second[i]}" | head -200 || true
        fi
        fail "$(basename "${first[i]}") differs between $out and $other"
    done
    ;;
*)
    fail "unknown case $case"
    ;;
esac
echo "ok: $case"
