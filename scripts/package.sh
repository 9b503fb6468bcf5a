#!/usr/bin/env bash
# Makes the Debian package (songtao-library_<version>_<arch>.deb) with CPack.
#   scripts/package.sh                      builds the program alone as Debian
#                                           builds packages, package in build/package/
#   scripts/package.sh BUILD-FOLDER OUTPUT  packages an already built folder into OUTPUT
# Install it with `apt install ./songtao-library_*.deb`; remove it with
# `apt remove songtao-library` (the library in ~/.local/share stays).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  "$root/scripts/deps.sh"
  build="$root/build/package-build"
  output="$root/build/package"
  # Debian's own flags and build type None, as a distribution builds it;
  # given as cache values, not in the environment, which CMake reads on the
  # first configure only.
  cd "$root"
  # shellcheck source=scripts/hardening.sh
  source "$root/scripts/hardening.sh"
  launcher=$(command -v ccache || true)
  # Only what the package holds: no tests, benchmarks or developer tools.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$hardening_cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$hardening_ldflags" \
    -DLIBRARY_TESTS=OFF -DLIBRARY_BENCH=OFF -DLIBRARY_TOOLS=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
  bash "$root/tests/install/hardening_test.sh" "$build/songtao-library" "$build"
  rm -f "$output"/songtao-library_*.deb
else
  build=$(cd "$1" && pwd)
  output=${2:?"usage: $0 [BUILD-FOLDER OUTPUT-FOLDER]"}
fi
mkdir -p "$output"
output=$(cd "$output" && pwd)
# CPack works in its own folder inside the output, not in the build tree,
# so that two packagings of one build cannot trip over each other.
cpack --config "$build/CPackConfig.cmake" -B "$output" >"$output/cpack.log" 2>&1 \
  || { cat "$output/cpack.log" >&2; exit 1; }
rm -rf "$output/_CPack_Packages"
if [ $# -eq 0 ]; then
  # What a school is handed: no lintian error, every warning overridden
  # with its reason (resources/package/lintian-overrides).
  lintian --fail-on error,warning "$output"/songtao-library_*.deb
fi
ls "$output"/songtao-library_*.deb
