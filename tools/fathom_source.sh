#!/usr/bin/env bash
# Makes sure that FOLDER holds Debian's source package of the Syzygy probing library (fathom), as
# `apt-get source fathom` unpacks it, so that every build compiles the library itself with its own
# compiler and flags (CMake and the root Makefile call this; see docs/design.md#tablebases):
#
#   bash tools/fathom_source.sh FOLDER
#
# Nothing is done when FOLDER/src/tbprobe.c is there. Otherwise the package is fetched with apt
# (dpkg-dev unpacks it). When apt finds no source package, the script, run as root, adds a
# deb-src entry for the release's main component beside its binary lists if there is no source
# list at all, updates the lists and tries again; as another user it says what to add and stops.
set -euo pipefail

readonly PACKAGE=fathom
readonly FOLDER=${1:?usage: fathom_source.sh FOLDER}
readonly SOURCE_LIST=/etc/apt/sources.list.d/galvorin-deb-src.sources

[[ -f "$FOLDER/src/tbprobe.c" ]] && exit 0

if ! command -v dpkg-source >/dev/null; then
    echo "fathom_source.sh: dpkg-source is missing; install dpkg-dev" >&2
    exit 1
fi

codename() {
    # shellcheck disable=SC1091
    (. /etc/os-release && echo "${VERSION_CODENAME:?}")
}

# As root: a deb-src entry when apt has no source lists at all, then fresh lists (an entry whose
# lists were never fetched finds no package either).
refresh_source_lists() {
    local release
    release=$(codename)
    if [[ $(id -u) -ne 0 ]]; then
        echo "fathom_source.sh: apt finds no source package $PACKAGE; as root, add a deb-src" \
             "entry for $release main (e.g. $SOURCE_LIST) and run apt-get update" >&2
        exit 1
    fi
    if ! grep -rqsE "^(deb-src|Types:.*deb-src)" /etc/apt/sources.list /etc/apt/sources.list.d; then
        echo "fathom_source.sh: adding $SOURCE_LIST (deb-src $release main)" >&2
        cat >"$SOURCE_LIST" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $release
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    fi
    apt-get update -qq -o DPkg::Lock::Timeout=300
}

mkdir -p "$(dirname "$FOLDER")"
parent=$(cd "$(dirname "$FOLDER")" && pwd)
target="$parent/$(basename "$FOLDER")"
unpacked=$(mktemp -d "$parent/.fathom-XXXXXX")
trap 'rm -rf "$unpacked"' EXIT

log="$unpacked/apt.log"
fetch() {
    (cd "$unpacked" && apt-get source -qq "$PACKAGE" >/dev/null 2>"$log")
}
if ! fetch; then
    refresh_source_lists
    fetch || { cat "$log" >&2; exit 1; }
fi
tree=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d -name "$PACKAGE-*" | head -n 1)
if [[ -z "$tree" || ! -f "$tree/src/tbprobe.c" ]]; then
    echo "fathom_source.sh: the source package has no src/tbprobe.c" >&2
    exit 1
fi
# Another build may have fetched it meanwhile; either copy is the same package.
mv -T "$tree" "$target" 2>/dev/null || [[ -f "$target/src/tbprobe.c" ]]
