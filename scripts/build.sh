#!/usr/bin/env bash
# Configures and builds one flavour into build/<flavour>:
#   release  optimised, for running and benchmarking
#   asan     debug with AddressSanitizer and UndefinedBehaviorSanitizer, for tests
#   clang-release  the program alone, optimised by Clang with Debian's
#            hardening flags, for CI: a warning one compiler or optimisation
#            level alone gives is caught before a packager meets it
# Warnings are errors here (not by default, where a packager's compiler may
# warn where ours does not).
set -euo pipefail
flavour=${1:-release}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/$flavour"

case "$flavour" in
  release) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLIBRARY_SANITIZE=OFF) ;;
  asan)    options=(-DCMAKE_BUILD_TYPE=Debug -DLIBRARY_SANITIZE=ON) ;;
  clang-release)
    cd "$root"
    # shellcheck source=scripts/hardening.sh
    source "$root/scripts/hardening.sh"
    options=(-DCMAKE_BUILD_TYPE=Release -DLIBRARY_SANITIZE=OFF -DCMAKE_CXX_COMPILER=clang++
      -DCMAKE_CXX_FLAGS="$hardening_cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$hardening_ldflags"
      -DLIBRARY_TESTS=OFF -DLIBRARY_BENCH=OFF -DLIBRARY_TOOLS=OFF) ;;
  *) echo "unknown flavour: $flavour (release, asan or clang-release)" >&2; exit 2 ;;
esac
options+=(-DLIBRARY_WERROR=ON)

# ccache when installed; an empty launcher otherwise, so that a build folder
# configured while ccache was present still builds after it is gone.
launcher=$(command -v ccache || true)
options+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")

cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
