#!/usr/bin/env bash
# The catalogue page in a real browser: makes a small library with the
# program's own imports and a lending, serves it on a free port, and runs
# catalogue_browser_test.mjs in Debian's chromium through puppeteer-core.
# npm packages go into BUILD/web-browser (never a downloaded browser);
# the screenshots stay in BUILD/web-browser/screenshots for a person to see.
#   run_browser_test.sh PROGRAM BUILD_FOLDER
# Exit 77 (skipped) when chromium, node or the npm packages are missing.
set -euo pipefail
program=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
chromium=${CHROMIUM:-/usr/bin/chromium}
[[ -x $chromium ]] || { echo "skipped: no $chromium (scripts/deps.sh installs it)"; exit 77; }
command -v node >/dev/null && command -v npm >/dev/null \
  || { echo "skipped: no node or npm (scripts/deps.sh installs them)"; exit 77; }

modules=$build/web-browser
mkdir -p "$modules"
if ! cmp -s "$here/package-lock.json" "$modules/package-lock.json" \
  || [[ ! -d $modules/node_modules/puppeteer-core ]]; then
  cp "$here/package.json" "$here/package-lock.json" "$modules/"
  (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) \
    || { echo "skipped: npm could not install puppeteer-core and axe-core"; exit 77; }
fi
cp "$here/catalogue_browser_test.mjs" "$modules/"

work=$(mktemp -d)
serve_pid=""
cleanup() {
  [[ -n $serve_pid ]] && kill -TERM "$serve_pid" 2>/dev/null && wait "$serve_pid" || true
  rm -rf "$work"
}
trap cleanup EXIT
# The browser runs as whoever runs the tests; under root its profile and
# the library need no other owner.
export HOME=$work/home
mkdir -p "$HOME" "$work/library"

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

"$program" "${library[@]}" serve --port 0 >"$work/serve.out" 2>"$work/serve.err" &
serve_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's|^网上书目：http://127.0.0.1:\([0-9]*\)/$|\1|p' "$work/serve.out")
  [[ -n $port ]] && break
  sleep 0.1
done
[[ -n $port ]] || { echo "serve printed no address:"; cat "$work/serve.out" "$work/serve.err"; exit 1; }

mkdir -p "$modules/screenshots"
CHROMIUM=$chromium CHROMIUM_PROFILE=$work/profile \
  node "$modules/catalogue_browser_test.mjs" "http://127.0.0.1:$port" "$modules/screenshots"
echo "screenshots: $modules/screenshots/desktop.png $modules/screenshots/phone.png"
