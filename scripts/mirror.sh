# shellcheck shell=bash
# Sourced: the Debian archives this machine's apt uses, read from its
# sources (one-line or deb822 style), so that nothing names a host.
#
#   apt_uris        every http(s) archive named, one a line
#   debian_mirror   the first Debian archive that is not the security one
#   debian_security the security archive, if there is one
#   debian_root DIR RELEASE [OPTION...]
#                   a minimal Debian root in DIR made by debootstrap (its
#                   OPTIONs, such as --arch) from the mirror (MIRROR, or
#                   debian_mirror's), whose apt then uses that mirror and the
#                   security archive as an installed system's does, with the
#                   machine's name servers and no services started; needs root

apt_uris() {
    { grep -hsE '^[[:space:]]*deb(-src)?[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
          sed -E 's/\[[^]]*\]//' | awk '{ print $2 }'
      grep -hsiE '^[[:space:]]*URIs:' /etc/apt/sources.list.d/*.sources | sed -E 's/^[^:]*:[[:space:]]*//' | tr ' ' '\n'
    } | grep -E '^https?://' | sed 's,/*$,,'
}

debian_mirror() {
    apt_uris | grep -v -- '-security$' | grep -m1 '/debian$' || true
}

debian_security() {
    apt_uris | grep -m1 -- '/debian-security$' || true
}

debian_root() {
    local dir=$1 release=$2 mirror security script=()
    shift 2
    mirror=${MIRROR:-$(debian_mirror)}
    security=$(debian_security)
    [ -n "$mirror" ] || { echo "no Debian mirror in /etc/apt/sources*; set MIRROR" >&2; return 1; }
    # A debootstrap older than the release knows it by no script of its own;
    # every Debian release since 2013 is made the same way as unstable.
    [ -e "/usr/share/debootstrap/scripts/$release" ] || script=(/usr/share/debootstrap/scripts/sid)
    debootstrap --variant=minbase "$@" "$release" "$dir" "$mirror" "${script[@]}" || return 1
    {
        echo "deb $mirror $release main"
        echo "deb $mirror $release-updates main"
        [ -n "$security" ] && echo "deb $security $release-security main"
    } >"$dir/etc/apt/sources.list"
    # A mirror's copy of a suite may be older than its Release file says it
    # stays valid (testing's is renewed weekly): that is the mirror, not the
    # project, and the root takes it as it is.
    echo 'Acquire::Check-Valid-Until "false";' >"$dir/etc/apt/apt.conf.d/99fresh-debian"
    cp /etc/resolv.conf "$dir/etc/resolv.conf"
    # A chroot has no init: packages must not try to start services in it.
    printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
    chmod 755 "$dir/usr/sbin/policy-rc.d"
}
