#!/usr/bin/env bash
# The program as Debian's hardening flags leave it, read from its ELF file:
# a position-independent executable (type DYN), relocations made read-only
# before main (GNU_RELRO with BIND_NOW), the strong stack protector's
# failure call, and fortified library calls (*_chk) in place of plain ones.
#   hardening_test.sh PROGRAM-OR-DEB [BUILD-FOLDER]
# A .deb is unpacked and its /usr/bin/songtao-library read.
# Fortification leaves a *_chk call only where the compiler cannot prove a
# copy or read fits its buffer; a program with no such call shows none. With
# the build folder given, its compile commands stand in for them: every
# file of ours compiled with _FORTIFY_SOURCE, the strong stack protector
# and, on x86, branch protection (which the ELF keeps only when every
# object linked, the C library's start files included, has it).
set -euo pipefail
program=$1
build=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [[ $program == *.deb ]]; then
  dpkg-deb -x "$program" "$work/root"
  program="$work/root/usr/bin/songtao-library"
fi
[ -f "$program" ] || fail "no program at $program"

# Read whole first: grep -q would close the pipe on readelf's longer output.
header=$(LC_ALL=C readelf --file-header --wide "$program")
grep -Eq '^ *Type: +DYN' <<<"$header" || fail "not a position-independent executable"
segments=$(LC_ALL=C readelf --program-headers --wide "$program")
grep -q 'GNU_RELRO' <<<"$segments" || fail "no GNU_RELRO segment"
dynamic=$(LC_ALL=C readelf --dynamic --wide "$program")
grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "not linked with BIND_NOW"
grep -Eq '\(FLAGS_1\).*PIE' <<<"$dynamic" || fail "no PIE flag"
symbols=$(LC_ALL=C readelf --dyn-syms --wide "$program")
grep -q ' UND __stack_chk_fail' <<<"$symbols" || fail "no stack protector (__stack_chk_fail)"
fortified=$( (grep -Eo ' UND __[a-z0-9_]+_chk\b' <<<"$symbols" || true) \
  | awk '$2 != "__stack_chk_fail" { print $2 }' | sort -u)

if [ -n "$build" ]; then
  commands="$build/compile_commands.json"
  [ -f "$commands" ] || fail "no $commands"
  # One compile command a line in CMake's file; ours are those of src/.
  ours=$(grep '"command":' "$commands" | grep -c '/src/' || true)
  [ "$ours" -gt 0 ] || fail "no compile command of src/ in $commands"
  flags=(-D_FORTIFY_SOURCE=[23] -fstack-protector-strong)
  case $(uname -m) in x86_64 | i?86) flags+=(-fcf-protection) ;; esac
  for flag in "${flags[@]}"; do
    with=$(grep '"command":' "$commands" | grep '/src/' | grep -c -- " $flag\\b" || true)
    [ "$with" -eq "$ours" ] || fail "$((ours - with)) of $ours files compiled without $flag"
  done
  echo "hardened: DYN, GNU_RELRO, BIND_NOW, __stack_chk_fail; $ours files compiled with ${flags[*]};" \
    "fortified calls: ${fortified:-none the compiler could not prove safe}" | tr '\n' ' '
  echo
else
  [ -n "$fortified" ] || fail "no fortified call (*_chk): built without _FORTIFY_SOURCE?"
  echo "hardened: DYN, GNU_RELRO, BIND_NOW, __stack_chk_fail," $fortified
fi
