#!/usr/bin/env bash
# The demo as a Debian package, built as Debian builds it: installs what is
# missing of what the build and its tests need (scripts/packages-run.txt and
# packages-package.txt), makes the source package from this tree (debian/),
# unpacks it beside it and builds the binary package there with
# dpkg-buildpackage, unsigned, with Debian's hardening flags and the tests
# that need no display. Everything it makes goes to DIR: the source package,
# its unpacked copy, the .deb with its debug symbols (-dbgsym) and the
# .buildinfo and .changes; the build's output is in DIR/package.log, shown
# only if it fails. Prints the .deb's path last. Install it with
# `sudo apt-get install ./build/kimallusmylly_*.deb`.
#
#   scripts/package.sh [DIR]       (default build; the tests use folders of
#                                   their own)
#   scripts/package.sh --help      this text
#
# DEB_BUILD_OPTIONS=nocheck in front leaves the tests out. The package's
# Depends are those of the system it is built on: build it on the release
# it is for.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=usage.sh
source "$root/scripts/usage.sh"
usage "[DIR]" "$@"
[[ $# -le 1 ]] || refuse "one folder at most"
out=$(realpath -m "${1:-$root/build}")

"$root/scripts/setup.sh" run package
# shellcheck source=quietbuild.sh
source "$root/scripts/quietbuild.sh"
mkdir -p "$out"
log=$out/package.log
# run COMMAND...: quiet unless it fails, then its output says why.
run() {
    if ! "$@" >>"$log" 2>&1; then
        cat "$log" >&2
        echo "package.sh: failed: $*" >&2
        exit 1
    fi
}

# dpkg-buildpackage writes beside the source folder, so the build is made
# from a copy in DIR, unpacked from the source package as any packager's
# would be: what the source package leaves out (debian/source/options), the
# build never sees.
name=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Source)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
src=$out/$name-$version
rm -rf "$src"
rm -f "$out/${name}_$version".* "$out/$name"{,-dbgsym}_"${version}_$arch".*
: >"$log"
(cd "$out" && run dpkg-source --build "$root")
run dpkg-source --extract "$out/${name}_$version.dsc" "$src"
[[ -t 1 ]] && echo "Building the package in ${src#"$PWD"/} ..."
(cd "$src" && run dpkg-buildpackage --build=binary --no-sign -J"$jobs")
echo "$out/${name}_${version}_$arch.deb"
