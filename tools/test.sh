#!/usr/bin/env bash
# Checks that every source file is as the tree's .clang-format writes it, then builds every target
# of every build and runs every test: the x86-64 release, the 32-bit x86 release, the generic 64-bit
# release (no x86 instruction set flags), the Windows x86-64 release under Wine, the Linux aarch64
# release under QEMU, the debug build with AddressSanitizer and UndefinedBehaviorSanitizer, the
# build with ThreadSanitizer, and the WebAssembly build for the browser, whose two programs are
# tested under Node, and after it the web page that plays them, tested in Chromium. After the x86-64
# release it builds the program of the root Makefile too (the build for hosts without CMake) and
# checks it against the release build. The cross builds run their unit tests and the benchmark under
# the emulator; their engine is then driven by the x86-64 release's end-to-end tests through the
# emulator (run_emulated_e2e). Presets may be named to run only those, e.g. `bash tools/test.sh
# debug`; the format check always runs.
#
# The tools come from Debian's packages. Run as root, the script installs what is missing;
# otherwise it names the packages to install and stops.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

# stockfish is only the referee of the game test: it lists the legal moves of each position.
# dpkg-dev unpacks Debian's source package of the Syzygy probing library, which the builds compile.
# emscripten compiles the WebAssembly build, and nodejs runs it for its tests; chromium is the
# browser of the web page's tests.
# The cross builds: Debian's mingw-w64 (POSIX threads) and Wine for Windows; clang and lld with the
# arm64-cross libraries, and qemu-user, for aarch64 (the gcc cross compiler cannot be installed
# beside g++-multilib).
readonly PACKAGES=(cmake ninja-build make g++ g++-multilib googletest stockfish clang-format
                   dpkg-dev emscripten nodejs chromium
                   g++-mingw-w64-x86-64-posix wine64
                   clang lld libstdc++-12-dev-arm64-cross libgcc-12-dev-arm64-cross
                   libc6-dev-arm64-cross binutils-aarch64-linux-gnu qemu-user)
readonly ALL_PRESETS=(release release-x86 generic windows-x86-64 linux-aarch64 debug tsan wasm)
readonly SOURCE_DIRS=(core board eval tablebase search uci bench tests)

missing_packages() {
    local package
    for package in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
            echo "$package"
        fi
    done
}

install_missing() {
    if ! command -v dpkg-query >/dev/null; then
        echo "This script expects a Debian system; install: ${PACKAGES[*]}" >&2
        exit 1
    fi
    local missing
    missing=$(missing_packages)
    [[ -z "$missing" ]] && return
    # shellcheck disable=SC2086
    if [[ $(id -u) -eq 0 ]]; then
        echo "Installing: " $missing
        apt-get update
        DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
    else
        echo "Missing packages:" $missing >&2
        echo "Install them with: sudo apt-get install" $missing >&2
        exit 1
    fi
}

# Fails, naming each place, when a source file differs from what clang-format would write.
check_format() {
    echo "=== format: clang-format --dry-run -Werror"
    local sources
    mapfile -t sources < <(find "${SOURCE_DIRS[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
    clang-format --dry-run -Werror "${sources[@]}"
}

# The WebAssembly build has no GoogleTest programs: both of its engines are tested under Node
# (tests/wasm), where the benchmark must end with the signature that the native builds' tests
# check.
run_wasm() {
    echo "=== wasm: configure, build, test under Node"
    cmake --preset wasm
    cmake --build --preset wasm -j "$(nproc)"
    local signature
    signature=$(sed -n 's/^set(GALVORIN_BENCH_SIGNATURE \([0-9]*\))$/\1/p' tests/CMakeLists.txt)
    GALVORIN_BENCH_SIGNATURE=$signature node --test tests/wasm/
}

run_preset() {
    local preset=$1
    if [[ "$preset" == wasm ]]; then
        run_wasm
        return
    fi
    echo "=== ${preset}: configure, build, test ($(date -u +%T))"
    # Windows removes no file a program holds open, so the tests leave folders in Wine's
    # temporary folder; those of earlier runs go first.
    [[ "$preset" == windows-x86-64 ]] && rm -rf build/wine-prefix/drive_c/users/*/Temp/galvorin-*
    cmake --preset "$preset"
    [[ "$preset" == windows-x86-64 ]] && start_wine_server
    cmake --build --preset "$preset" -j "$(nproc)"
    # The generic build differs from the release only in the instructions the compiler may use,
    # which the unit tests and the benchmark cover; the end-to-end tests add nothing there.
    local exclude=()
    [[ "$preset" == generic ]] && exclude=(--exclude-regex '^e2e\.')
    ctest --preset "$preset" -j "$(nproc)" "${exclude[@]}"
}

# The x86-64 release's end-to-end tests against the engine of a cross build, started through its
# emulator (GALVORIN_ENGINE_LAUNCHER), in one shard per processor side by side; each shard's
# output is shown when it fails.
run_emulated_e2e() {
    local program=$1 launcher=$2
    echo "=== end-to-end tests of $program through $launcher ($(date -u +%T))"
    [[ -f build/release/CMakeCache.txt ]] || cmake --preset release
    cmake --build --preset release -j "$(nproc)" --target e2e_tests
    local engine shards logs pids=() shard failed=0
    engine=$(realpath "$program")
    shards=$(nproc)
    logs=$(mktemp -d)
    for ((shard = 0; shard < shards; ++shard)); do
        (cd build/release/tests &&
            GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard GALVORIN_ENGINE="$engine" \
            GALVORIN_ENGINE_LAUNCHER="$launcher" ./e2e_tests --gtest_brief=1) >"$logs/$shard" 2>&1 &
        pids+=($!)
    done
    for ((shard = 0; shard < shards; ++shard)); do
        if ! wait "${pids[$shard]}"; then
            cat "$logs/$shard"
            failed=1
        fi
    done
    rm -rf "$logs"
    return "$failed"
}

# Wine ends its server, and the Windows system processes beside it, as soon as its last program
# has ended, so a test started just then met the server on its way out ("recvmsg: Connection reset
# by peer") and failed. The Windows tests get one server kept up for them. Its system processes are
# started by a program whose output goes nowhere, since they hold the output of the program that
# starts them open for as long as they run, and a test waits for that output to end.
start_wine_server() {
    export WINEPREFIX=$PWD/build/wine-prefix
    bash tools/wine.sh cmd /c exit </dev/null >/dev/null 2>&1  # makes the prefix on a first run
    /usr/bin/wineserver --kill || true  # also one left behind by an interrupted run
    /usr/bin/wineserver --wait
    /usr/bin/wineserver --persistent </dev/null >/dev/null 2>&1
    bash tools/wine.sh cmd /c exit </dev/null >/dev/null 2>&1
}

stop_wine_server() {
    /usr/bin/wineserver --kill
    unset WINEPREFIX
}

# The makefile's program, built into a temporary folder, must be the release preset's program: it
# ends its bench with the release benchmark's signature as "N nodes", and answers "uci" alike.
check_makefile() {
    echo "=== makefile: build, then bench and uci beside the release build"
    local dir
    dir=$(mktemp -d)
    # shellcheck disable=SC2064
    trap "rm -rf '$dir'" EXIT
    make -j "$(nproc)" EXE="$dir/galvorin" OBJ_DIR="$dir/objects"
    local signature last
    signature=$(build/release/galvorin_bench search | sed -n 's/^Bench: //p')
    last=$("$dir/galvorin" bench | tail -n 1)
    if [[ ! "$last" =~ ^${signature}\ nodes\ [0-9]+\ nps$ ]]; then
        echo "the makefile's program ends its bench with '$last'; the release Bench is $signature" >&2
        return 1
    fi
    if ! diff <(echo uci | build/release/galvorin) <(echo uci | "$dir/galvorin"); then
        echo "the makefile's program answers uci unlike the release build" >&2
        return 1
    fi
}

# The web page (web/) over the wasm preset's engines: its npm packages as its lock names them, its
# build, and its tests, the page's in headless Chromium (screenshots in build/web-artifacts).
check_web() {
    echo "=== web: the page's packages, build and tests in Chromium"
    npm --prefix web ci
    npm --prefix web run build
    npm --prefix web test
}

install_missing
# Every build compiles the probing library from its source package, fetched here once (and the
# source lists enabled for it when they are not) so that a missing one stops the run at its start.
bash tools/fathom_source.sh build/fathom
check_format
presets=("$@")
[[ ${#presets[@]} -eq 0 ]] && presets=("${ALL_PRESETS[@]}")
for preset in "${presets[@]}"; do
    run_preset "$preset"
    case "$preset" in
        windows-x86-64)
            run_emulated_e2e build/windows-x86-64/galvorin.exe "$PWD/tools/wine.sh"
            stop_wine_server
            ;;
        linux-aarch64) run_emulated_e2e build/linux-aarch64/galvorin qemu-aarch64 ;;
    esac
    if [[ "$preset" == release ]]; then
        check_makefile
    fi
    if [[ "$preset" == wasm ]]; then
        check_web
    fi
done
echo "=== all builds passed: ${presets[*]} ($(date -u +%T), ${SECONDS} s)"
