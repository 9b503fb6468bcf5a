#!/usr/bin/env bash
# Builds a workbook fuzz target with clang and libFuzzer into build/fuzz and
# runs it on one core, niced. Crashers land in fuzz/regressions (.xls),
# fuzz/xlsx_regressions (.xlsx) or fuzz/marc_regressions (MARC), replayed by
# ctest once mended; the growing corpus stays in build/fuzz/corpus (or
# corpus_xlsx, corpus_marc).
#   [JOBS=2] scripts/fuzz.sh [seconds] [xls|xlsx|marc]   (defaults 600, xls)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
target=${2:-xls}
build="$root/build/fuzz"
case "$target" in
  xls|xlsx|marc) ;;
  *) echo "unknown target: $target (xls, xlsx or marc)" >&2; exit 2 ;;
esac
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# The first build compiles the whole core with clang: JOBS=2 (or more)
# shortens it where cores are free; ccache keeps it for the next run.
jobs=${JOBS:-1}
launcher=$(command -v ccache || true)

"$root/scripts/deps.sh"
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
  -DLIBRARY_WERROR=OFF -DLIBRARY_TESTS=OFF -DLIBRARY_BENCH=OFF -DLIBRARY_FUZZ=ON >/dev/null

if [ "$target" = marc ]; then
  nice cmake --build "$build" --parallel "$jobs" --target marc_fuzzer
  corpus="$build/corpus_marc"
  regressions="$root/fuzz/marc_regressions"
  mkdir -p "$corpus" "$regressions"
  # Seeds: the record fixtures (CNMARC and MARC 21, ISO 2709 and MARCXML,
  # UTF-8 and GB18030) and the regressions.
  cp -n "$root"/tests/records/data/*.mrc "$root"/tests/records/data/*.xml "$corpus"/ 2>/dev/null || true
  cp -n "$regressions"/* "$corpus"/ 2>/dev/null || true
  cd "$build"
  exec nice -n 10 ./fuzz/marc_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$regressions/" -print_final_stats=1 "$corpus"
fi

if [ "$target" = xlsx ]; then
  nice cmake --build "$build" --parallel "$jobs" --target xlsx_fuzzer
  corpus="$build/corpus_xlsx"
  regressions="$root/fuzz/xlsx_regressions"
  mkdir -p "$corpus" "$regressions"
  # Seeds: the .xlsx fixtures whole, and their parts in the "@@name" form
  # the target also reads (fuzz/xlsx_fuzzer.cpp), so that mutations reach
  # the XML without first having to keep the archive sound.
  for file in "$root"/tests/data/*.xlsx "$root"/tests/data/renamed_xlsx.xls; do
    cp -n "$file" "$corpus"/ 2>/dev/null || true
  done
  cp -n "$regressions"/* "$corpus"/ 2>/dev/null || true
  /usr/bin/python3 - "$corpus" "$root"/tests/data/*.xlsx "$root"/tests/data/renamed_xlsx.xls <<'PY' || true
import sys, zipfile
for path in sys.argv[2:]:
    try:
        with zipfile.ZipFile(path) as z:
            parts = [(n, z.read(n)) for n in z.namelist() if n.endswith(('.xml', '.rels'))]
    except Exception:
        continue
    with open(sys.argv[1] + '/' + path.rsplit('/', 1)[-1] + '.parts', 'wb') as out:
        for name, data in parts:
            out.write(b'@@' + name.encode() + b'\n' + data + b'\n')
PY
  cd "$build"
  # The resident size climbs over a long run (142 to 746 MB was seen) with
  # no leak behind it: ASan keeps freed blocks in its quarantine (256 MB by
  # default) and its allocator holds on to what it mapped. In 150 s runs the
  # size went 37 to 505 MB as it is, and stayed at 54 to 64 MB over 1.5
  # million inputs with ASAN_OPTIONS=quarantine_size_mb=0; LeakSanitizer
  # reports nothing, here or replaying thousands of mutated inputs.
  exec nice -n 10 ./fuzz/xlsx_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$regressions/" -print_final_stats=1 "$corpus"
fi

nice cmake --build "$build" --parallel "$jobs" --target workbook_fuzzer

corpus="$build/corpus"
mkdir -p "$corpus" "$root/fuzz/regressions"
# Seeds: the fixtures, the templates and the regressions.
cp -n "$root"/tests/data/*.xls "$root"/src/transfer/templates/*.xls "$corpus"/ 2>/dev/null || true
cp -n "$root"/fuzz/regressions/* "$corpus"/ 2>/dev/null || true
# The fixtures' Workbook streams on their own, which the target reads as
# bare streams.
/usr/bin/python3 - "$corpus" "$root"/tests/data/*.xls <<'PY' || true
import sys, xlrd.compdoc
for path in sys.argv[2:]:
    try:
        with open(path, 'rb') as f:
            stream = xlrd.compdoc.CompDoc(f.read()).get_named_stream('Workbook')
    except Exception:
        continue
    if stream:
        name = path.rsplit('/', 1)[-1] + '.stream'
        with open(sys.argv[1] + '/' + name, 'wb') as out:
            out.write(stream)
PY

cd "$build"
exec nice -n 10 ./fuzz/workbook_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix="$root/fuzz/regressions/" -print_final_stats=1 "$corpus"
