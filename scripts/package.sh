#!/usr/bin/env bash
# Makes the Debian package (songtao-library_<version>_<arch>.deb) with CPack.
#   scripts/package.sh                      builds the release flavour, package in build/package/
#   scripts/package.sh BUILD-FOLDER OUTPUT  packages an already built folder into OUTPUT
# Install it with `apt install ./songtao-library_*.deb`; remove it with
# `apt remove songtao-library` (the library in ~/.local/share stays).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  "$root/scripts/deps.sh"
  "$root/scripts/build.sh" release
  build="$root/build/release"
  output="$root/build/package"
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
ls "$output"/songtao-library_*.deb
