#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: packages already present are left alone, and apt is not
# touched at all when nothing is missing.
set -euo pipefail

packages=(
  # Building: CMake with Ninja, pkg-config for SQLite and Nettle; ccache
  # (used by scripts/build.sh when present) because rebuilds on a 2-core
  # machine are slow; clang-format for scripts/format.sh.
  build-essential cmake ninja-build pkg-config ccache clang-format
  # Qt: moc/uic/rcc come with qt6-base-dev-tools; qt6-svg-dev because CMake
  # asks for Qt6::Svg; libqt6svg6 holds the image plugin that draws the
  # windows' .svg pictures; qt6-translations-l10n has qtbase_zh_CN, which
  # main.cpp loads for the standard buttons.
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-translations-l10n
  # The database and the password transform; the sqlite3 shell is used by
  # scripts/crash_safety.sh, scripts/report.sh and tests/data.
  libsqlite3-dev sqlite3 nettle-dev
  # .xlsx: minizip reads the archive, expat parses its XML parts,
  # libxlsxwriter writes whole workbooks.
  libminizip-dev libexpat1-dev libxlsxwriter-dev
  # The title search's 繁简通查 and 拼音首字母 (ICU's transliterators);
  # Qt pulls in ICU's libraries already, this adds their headers.
  libicu-dev
  # Tests (GoogleTest's CMake package and libraries).
  libgtest-dev
  # scripts/fuzz.sh: clang++ and its libFuzzer runtime.
  clang libclang-rt-14-dev
  # One CJK font, so that the pages' Chinese texts show (and measure) the
  # same on every machine; HanaMin A and B (fonts-hanazono, 22 MB, against
  # 57 MB for fonts-noto-cjk) hold Extensions A to F, the rare characters
  # of pupils' names that WenQuanYi lacks.
  fonts-wqy-microhei fonts-hanazono
  # The package (scripts/package.sh, tests/install): CPack finds the shared
  # libraries with dpkg-shlibdeps and file; the desktop entry and the
  # AppStream metainfo are checked with their validators, the manual with
  # groff; the single-instance test counts windows on Xvfb with xwininfo.
  # librsvg2-bin remade the icon's PNG sizes from its SVG.
  dpkg-dev file desktop-file-utils appstream groff-base xvfb xauth x11-utils procps
  # lintian judges the package as Debian would (scripts/package.sh, tests/install);
  # dpkg-dev's dpkg-buildflags gives the hardening flags it expects.
  lintian
  librsvg2-bin
  # Printing and charts: Qt Print Support comes with qt6-base-dev; Qt Charts
  # draws the reading statistics; libzint makes the Code 128 barcodes of
  # labels and reader cards; zbarimg (zbar-tools) reads them back in tests;
  # poppler-utils turns printed PDFs into pictures for those tests.
  qt6-charts-dev libzint-dev zbar-tools poppler-utils
  # Qt Charts' CMake package needs Qt OpenGL's, which qt6-charts-dev does not pull in.
  libqt6opengl6-dev
  # The server library: libpq to speak to PostgreSQL, and the server itself
  # for the throwaway cluster the tests and the benchmark start.
  libpq-dev postgresql
  # MARC records: YAZ reads and writes ISO 2709 and MARCXML (libyaz-dev);
  # yaz-marcdump (yaz) makes the record fixtures and reads our exports back
  # in tests; Zebra (idzebra-2.0) is the Z39.50 server the look-up tests ask.
  libyaz-dev yaz idzebra-2.0
  # Interop tests, the bench's peers and tests/data/make_*workbooks.sh.
  python3 python3-xlrd python3-xlwt python3-openpyxl
  # The catalogue server (src/web) is built on Qt HTTP Server, whose CMake
  # package asks for Qt WebSockets' as well.
  qt6-httpserver-dev qt6-websockets-dev
  # The catalogue page's browser test drives Debian's chromium (never a
  # downloaded one); wrk loads the server for the benchmark.
  chromium wrk
)
# node and npm run the browser test's puppeteer-core and axe-core: Debian's,
# unless a node that brings its own npm is installed already.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The browser test's npm packages (puppeteer-core drives Debian's chromium,
# axe-core checks accessibility) go into one folder beside the builds, here
# rather than when the test runs, so that a test run fetches nothing. The
# lock file pins them; PUPPETEER_SKIP_DOWNLOAD keeps puppeteer from fetching
# a browser of its own. Without a registry the test is skipped, not failed.
root=$(cd "$(dirname "$0")/.." && pwd)
browser_tests="$root/tests/web/browser"
browser_modules="$root/build/npm/web-browser"
if ! cmp -s "$browser_tests/package-lock.json" "$browser_modules/installed-lock.json" \
  || [ ! -d "$browser_modules/node_modules/puppeteer-core" ]; then
  mkdir -p "$browser_modules"
  cp "$browser_tests/package.json" "$browser_tests/package-lock.json" "$browser_modules/"
  if (cd "$browser_modules" \
    && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error); then
    cp "$browser_tests/package-lock.json" "$browser_modules/installed-lock.json"
  else
    echo "npm could not install puppeteer-core and axe-core: the browser test will be skipped" >&2
  fi
fi
