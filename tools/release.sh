#!/usr/bin/env bash
# Builds the programs a release publishes, each with its CMake preset, into dist/ (which git
# ignores), with their SHA-256 checksums in dist/SHA256SUMS:
#
#   bash tools/release.sh
#
#   galvorin-<version>-linux-x86-64        x86-64 with POPCNT         (preset release)
#   galvorin-<version>-linux-x86           32-bit x86 with SSE2, POPCNT (release-x86)
#   galvorin-<version>-linux-aarch64       ARMv8, static               (linux-aarch64)
#   galvorin-<version>-windows-x86-64.exe  x86-64 with POPCNT, static  (windows-x86-64)
#
# The version is the engine's own (uci/engine_info.h), its blanks as dashes. Each program must end
# its "bench" with the signature the tests hold (tests/CMakeLists.txt), run under its emulator
# where it is another system's or processor's, before it is copied; the script stops at the first
# that does not, and dist/ then holds none of this run's programs. The packages are those of
# tools/test.sh, which installs them.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

readonly DIST=dist
# Preset, the program's name after the version, and the command that runs it here.
readonly TARGETS=(
    "release linux-x86-64 "
    "release-x86 linux-x86 "
    "linux-aarch64 linux-aarch64 qemu-aarch64"
    "windows-x86-64 windows-x86-64.exe $PWD/tools/wine.sh"
)

version=$(sed -n 's/^inline constexpr const char\* ENGINE_VERSION = "\(.*\)";$/\1/p' uci/engine_info.h)
signature=$(sed -n 's/^set(GALVORIN_BENCH_SIGNATURE \([0-9]*\))$/\1/p' tests/CMakeLists.txt)
if [[ -z "$version" || -z "$signature" ]]; then
    echo "release.sh: no version in uci/engine_info.h or no signature in tests/CMakeLists.txt" >&2
    exit 1
fi
version=${version// /-}

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
for target in "${TARGETS[@]}"; do
    read -r preset suffix launcher <<<"$target"
    echo "=== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)" --target galvorin
    program=build/$preset/galvorin
    [[ "$suffix" == *.exe ]] && program+=.exe
    # shellcheck disable=SC2086
    last=$($launcher "$program" bench | tail -n 1)
    if [[ ! "$last" =~ ^${signature}\ nodes\ [0-9]+\ nps$ ]]; then
        echo "release.sh: $program ends its bench with '$last', not the signature $signature" >&2
        exit 1
    fi
    cp "$program" "$staging/galvorin-$version-$suffix"
done

mkdir -p "$DIST"
rm -f "$DIST"/galvorin-* "$DIST/SHA256SUMS"
mv "$staging"/galvorin-* "$DIST/"
(cd "$DIST" && sha256sum galvorin-* >SHA256SUMS)
echo "=== $DIST:"
cat "$DIST/SHA256SUMS"
