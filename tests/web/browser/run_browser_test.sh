#!/usr/bin/env bash
# The catalogue page in a real browser: makes a small library with the
# program's own imports and a lending, serves it on a free port, and runs
# catalogue_browser_test.mjs in Debian's chromium through puppeteer-core.
# The npm packages come from scripts/deps.sh (build/npm/web-browser, never a
# downloaded browser): nothing is fetched here. The screenshots stay in
# BUILD/web-browser/screenshots for a person to see.
#   run_browser_test.sh PROGRAM BUILD_FOLDER
# Exit 77 (skipped) when chromium, node or the npm packages are missing.
#
# Chromium keeps its sandbox: it refuses to start one as root, so under root
# the browser runs as the unprivileged user nobody instead. Only where no
# sandbox can be had (no user namespaces, or no other user to become) does
# it run without one, and says so.
set -euo pipefail
program=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
chromium=${CHROMIUM:-/usr/bin/chromium}
[[ -x $chromium ]] || { echo "skipped: no $chromium (scripts/deps.sh installs it)"; exit 77; }
command -v node >/dev/null || { echo "skipped: no node (scripts/deps.sh installs it)"; exit 77; }
modules=${WEB_BROWSER_MODULES:-$root/build/npm/web-browser}
if ! cmp -s "$here/package-lock.json" "$modules/installed-lock.json" \
  || [[ ! -d $modules/node_modules/puppeteer-core ]]; then
  echo "skipped: puppeteer-core and axe-core as $here/package-lock.json pins them are not in"
  echo "$modules (scripts/deps.sh installs them)"
  exit 77
fi

work=$(mktemp -d)
serve_pid=""
cleanup() {
  [[ -n $serve_pid ]] && kill -TERM "$serve_pid" 2>/dev/null && wait "$serve_pid" || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/library" "$work/browser/home" "$work/browser/screenshots"
# The program's own settings stay out of the real home.
export HOME=$work/home
# The test beside the packages it imports, without writing into their folder.
cp "$here/catalogue_browser_test.mjs" "$work/browser/"
ln -s "$modules/node_modules" "$work/browser/node_modules"

as_browser_user=()
if [[ $(id -u) -eq 0 ]] && id nobody >/dev/null 2>&1 && command -v runuser >/dev/null; then
  chmod 755 "$work"
  chown -R nobody "$work/browser"
  as_browser_user=(runuser -u nobody --)
fi
# Whether chromium starts with its sandbox, as the user it will run as.
no_sandbox=0
sandbox_probe() {
  "${as_browser_user[@]}" env HOME="$work/browser/home" "$chromium" --headless=new \
    --disable-gpu --no-first-run --user-data-dir="$work/browser/probe" "$@" \
    --dump-dom 'data:text/html,<p>sandbox</p>' 2>/dev/null | grep -q '<p>sandbox</p>'
}
if [[ $(id -u) -eq 0 && ${#as_browser_user[@]} -eq 0 ]]; then
  echo "note: no unprivileged user to run chromium as; chromium refuses its sandbox under root"
  no_sandbox=1
elif ! sandbox_probe; then
  echo "note: chromium's sandbox cannot start here (no user namespaces?); running without it"
  no_sandbox=1
fi
rm -rf "$work/browser/probe"

/usr/bin/python3 - "$work" <<'PY'
import sys, openpyxl
work = sys.argv[1]
books = openpyxl.Workbook()
sheet = books.active
sheet.title = "Sheet1"
sheet.append(["图书编号", "书名", "著译者", "出版处", "书架名称"])
sheet.append(["A1", "红楼梦", "曹雪芹", "人民文学出版社", "文学一"])
sheet.append(["A2", "红楼梦", "曹雪芹", "人民文学出版社", "文学一"])
sheet.append(["A3", "红楼梦新证", "周汝昌", "中华书局", "文学二"])
sheet.append(["B1", "西游记", "吴承恩", "人民文学出版社", "文学一"])
sheet.append(["W1", "水浒传", "施耐庵", "人民文学出版社", "文学一"])
for i in range(1, 26):
    sheet.append([f"N{i:02d}", f"少年百科丛书{i}", "编委会", "少年儿童出版社", "科普"])
books.save(f"{work}/books.xlsx")
readers = openpyxl.Workbook()
sheet = readers.active
sheet.title = "Sheet1"
sheet.append(["班别", "姓名", "借书证号"])
sheet.append(["初一(1)班", "张小明", "C7"])
sheet.append(["初一(2)班", "李小红", "C8"])
readers.save(f"{work}/readers.xlsx")
PY
library=(--data "$work/library" --date 2016-03-21)
"$program" "${library[@]}" import-books "$work/books.xlsx" >/dev/null
"$program" "${library[@]}" import-readers "$work/readers.xlsx" >/dev/null
"$program" "${library[@]}" lend C7 A1 >/dev/null
# 水浒传 comes back while C8 waits for it: held, not on the shelf.
"$program" "${library[@]}" lend C7 W1 >/dev/null
"$program" "${library[@]}" reserve C8 W1 2>/dev/null
"$program" "${library[@]}" return C7 W1 >/dev/null 2>&1

# Made before the server starts: its own redirection may come after the
# first look, and a look at no file would end the script.
: >"$work/serve.out"
"$program" "${library[@]}" serve --port 0 >"$work/serve.out" 2>"$work/serve.err" &
serve_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's|^网上书目：http://127.0.0.1:\([0-9]*\)/$|\1|p' "$work/serve.out")
  [[ -n $port ]] && break
  sleep 0.1
done
[[ -n $port ]] || { echo "serve printed no address:"; cat "$work/serve.out" "$work/serve.err"; exit 1; }

"${as_browser_user[@]}" env HOME="$work/browser/home" CHROMIUM="$chromium" \
  CHROMIUM_PROFILE="$work/browser/profile" CHROMIUM_NO_SANDBOX=$no_sandbox \
  node "$work/browser/catalogue_browser_test.mjs" "http://127.0.0.1:$port" \
  "$work/browser/screenshots"
mkdir -p "$build/web-browser/screenshots"
cp "$work/browser/screenshots/"*.png "$build/web-browser/screenshots/"
echo "screenshots: $build/web-browser/screenshots/desktop.png $build/web-browser/screenshots/phone.png"
