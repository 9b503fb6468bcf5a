#!/usr/bin/env bash
# Makes the package of a built tree, checks what it holds with dpkg-deb and
# the desktop validators, unpacks it and starts the installed program with a
# fresh HOME: the library must be made in the user's data folder, unless a
# database lies beside the program.
#   package_test.sh SOURCE-FOLDER BUILD-FOLDER
set -euo pipefail
source_folder=$1
build=$2
work=$(mktemp -d)
children=()
# A killed window leaves its lock and socket in the temporary folder (the
# next start on that library clears them); the libraries here are not
# started again, so their files are cleared here.
instance_files() {
  local key
  key=$(printf '%s' "$(realpath -m "$1/.local/share/songtao-library")/数据库.sdb" | sha256sum | cut -c1-24)
  echo "${TMPDIR:-/tmp}/songtao-library-$key" "${TMPDIR:-/tmp}/songtao-library-$key.lock"
}
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
  for home in "$work/home2"; do
    # shellcheck disable=SC2046
    rm -f $(instance_files "$home")
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source_folder/scripts/package.sh" "$build" "$work/out" >/dev/null
deb=$(ls "$work"/out/songtao-library_*.deb)

contents=$(dpkg-deb --contents "$deb")
for file in \
  ./usr/bin/songtao-library \
  ./usr/share/applications/cn.songtao.Library.desktop \
  ./usr/share/metainfo/cn.songtao.Library.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/cn.songtao.Library.svg \
  ./usr/share/icons/hicolor/48x48/apps/cn.songtao.Library.png \
  ./usr/share/icons/hicolor/256x256/apps/cn.songtao.Library.png \
  ./usr/share/man/man1/songtao-library.1.gz \
  ./usr/share/doc/songtao-library/copyright \
  ./usr/share/doc/songtao-library/changelog.gz \
  ./usr/share/lintian/overrides/songtao-library; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
# No library data travels in the package.
! grep -q '\.sdb$' <<<"$contents" || fail "the package holds a database"

info=$(dpkg-deb --info "$deb")
for field in "Maintainer:" "Depends:.*libqt6widgets6" "Depends:.*fonts-hanazono" \
  "Description: School library manager" "学校图书馆"; do
  grep -q "$field" <<<"$info" || fail "the package's control lacks $field"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/cn.songtao.Library.desktop" \
  || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/cn.songtao.Library.metainfo.xml" >/dev/null \
  || fail "appstreamcli validate"
for size in 48 256; do
  file "$root/usr/share/icons/hicolor/${size}x$size/apps/cn.songtao.Library.png" \
    | grep -q "PNG image data, $size x $size," || fail "the $size px icon is not $size x $size"
done

program="$root/usr/bin/songtao-library"
man_page="$work/songtao-library.1"
zcat "$root/usr/share/man/man1/songtao-library.1.gz" >"$man_page"
# The manual renders without complaint and lists exactly the commands of
# --help: a command added to one and not the other fails here.
warnings=$(LANG=C.UTF-8 groff -k -man -Tutf8 -ww -z "$man_page" 2>&1 | grep -v 'cannot adjust line' || true)
[ -z "$warnings" ] || fail "the manual: $warnings"
help=$(env -u XDG_DATA_HOME HOME="$work/home0" "$program" --help)
# A command's name is its line's text up to the gap before its summary
# ("stocktake start" is one command of two words).
help_commands=$(sed -n '/^命令：/,/^$/p' <<<"$help" | sed -n 's/^  \([^ ].*[^ ]\)  .*/\1/p' | sort -u)
[ -n "$help_commands" ] || fail "--help lists no command"
# In the manual, each command is the bold term after a .TP of the 命令
# section: ".B name", ".B group action", ".BI name \" arguments\"" or
# ".BI \"name \\-\\-option\" \" argument\""; its options are no part of the
# name, and a term of options alone (another form of a command) names none.
man_commands=$(awk '
  /^\.SH / { section = $2; next }
  section == "命令" && previous == ".TP" && /^\.BI? / {
    term = $0
    sub(/^\.BI? /, "", term)
    if (term ~ /^"/) { term = substr(term, 2); sub(/".*$/, "", term) }
    else sub(/ *".*$/, "", term)
    words = split(term, word, " ")
    name = ""
    for (i = 1; i <= words && word[i] !~ /^\\/; i++) name = name (name == "" ? "" : " ") word[i]
    if (name != "") print name
  }
  { previous = $0 }' "$man_page" | sort -u)
[ "$help_commands" = "$man_commands" ] \
  || fail "the manual's commands differ from --help's (< --help, > manual):
$(diff <(echo "$help_commands") <(echo "$man_commands") | grep '^[<>]')"

# The package's copyright is machine-readable, with the program's license;
# the version is the same in --version, the AppStream release and the package.
# (Texts are read whole before they are matched, as above.)
copyright=$(cat "$root/usr/share/doc/songtao-library/copyright")
[[ $copyright == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"* ]] \
  || fail "the copyright file is not in the machine-readable format"
grep -q '^License: GPL-3+' <<<"$copyright" || fail "the copyright file names no GPL-3+"
version_text=$(env -u XDG_DATA_HOME HOME="$work/home0" "$program" --version)
version=$(sed -n 1p <<<"$version_text")
grep -qF 'GPL-3.0-or-later' <<<"$version_text" || fail "--version does not state the license"
package_version=$(dpkg-deb --field "$deb" Version)
[ "$version" = "songtao-library $package_version" ] \
  || fail "--version says \"$version\", the package $package_version"
grep -q "<release version=\"$package_version\"" "$root/usr/share/metainfo/cn.songtao.Library.metainfo.xml" \
  || fail "the AppStream release is not $package_version"
changelog=$(zcat "$root/usr/share/doc/songtao-library/changelog.gz")
[[ $changelog == "songtao-library ($package_version) "* ]] \
  || fail "the changelog's last entry is not $package_version"

# lintian: no error, and every warning is either mended or overridden with
# its reason in the package.
lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1) \
  || fail "lintian: $lintian_out"

# A fresh HOME: the command line makes the library in the user's data
# folder, and --help says where that is.
home="$work/home"
mkdir -p "$home"
data="$home/.local/share/songtao-library"
run() { env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen "$@"; }
# Read whole first: grep -q stops reading at its match, and the program
# writing the rest would die of the closed pipe.
help_text=$(run "$program" --help)
grep -qF "现在用的是：$data" <<<"$help_text" || fail "--help does not name $data"
run "$program" books >/dev/null || fail "the books command on a fresh HOME"
[ -f "$data/数据库.sdb" ] || fail "no database in $data"
run "$program" backup >/dev/null || fail "backup"
ls "$data"/数据库*年*月*日*.sdb >/dev/null 2>&1 || fail "no backup beside the database in $data"

# The window on another fresh HOME makes the folder on its start.
home="$work/home2"
data="$home/.local/share/songtao-library"
mkdir -p "$home"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
  "$program" 2>"$work/window.err" &
children+=($!)
for _ in $(seq 100); do [ -d "$data" ] && break; sleep 0.1; done
[ -d "$data" ] || fail "the window made no $data: $(cat "$work/window.err")"
kill -0 "${children[0]}" || fail "the window ended on its own: $(cat "$work/window.err")"
kill "${children[0]}"
wait "${children[0]}" 2>/dev/null || true
children=()

# A database beside the program wins (an earlier version copied over).
home="$work/home3"
mkdir -p "$home"
cp "$work/home/.local/share/songtao-library/数据库.sdb" "$root/usr/bin/"
help_text=$(run "$program" --help)
grep -qF "现在用的是：$root/usr/bin" <<<"$help_text" || fail "the database beside the program was not chosen"
run "$program" books >/dev/null || fail "books on the database beside the program"
[ ! -e "$home/.local/share/songtao-library" ] || fail "the user's folder was made although a database lies beside the program"
echo "package ok: $(basename "$deb"), $(wc -l <<<"$contents") entries"
