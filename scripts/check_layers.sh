#!/usr/bin/env bash
# Fails on an #include in src/ that points up the layers:
#   common <- store <- workbook <- session <- feature folders <- widgets <- app, cli
# Feature pages (*page.h/.cpp) belong to app/ and their own folder; business
# code below the pages never sees a widget. Folders that do not exist yet
# are simply not there to check.
#   scripts/check_layers.sh [src-folder]
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
src=${src%/}
[[ -d $src ]] || { echo "layer check: no folder $src" >&2; exit 2; }
features=" records transfer catalogue readers circulation reports printing maintenance stocktake web "
layers=" common store workbook session${features}widgets app cli "
widget_header='^<(QWidget|QDialog|QLabel|QTableView|QLineEdit|QPushButton|QMessageBox|QApplication|QtWidgets(/.*)?)>$|^"ui_[^/"]*\.h"$|^"widgets/'
include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"])'

has() { [[ " $1 " == *" $2 "* ]]; }
is_page() { [[ $1 =~ page\.(h|cpp)\"?$ ]]; }

count=0
while IFS= read -r hit; do
  file=${hit%%:*}; rest=${hit#*:}; line=${rest%%:*}; text=${rest#*:}
  [[ $text =~ $include_line ]] || continue
  target=${BASH_REMATCH[1]}
  rel=${file#"$src"/}; folder=${rel%%/*}; name=${rel##*/}
  to=""
  if [[ $target == \"*/* ]]; then to=${target#\"}; to=${to%%/*}; fi
  # Only the folders of src/ (existing or planned) are layers.
  if [[ -n $to ]] && ! has "$layers" "$to" && [[ ! -d $src/$to ]]; then to=""; fi

  why=""
  case $folder in
    common) allowed="common" ;;
    store) allowed="common store" ;;
    workbook) allowed="common workbook" ;;
    session) allowed="common store workbook session" ;;
    *) allowed="" ;;
  esac
  if [[ -n $allowed ]]; then
    if [[ -n $to ]] && ! has "$allowed" "$to"; then
      why="$folder/ may include only ${allowed// //, }/"
    elif [[ $target =~ $widget_header ]]; then
      why="$folder/ must not use widgets"
    fi
  elif has "$features" "$folder"; then
    if [[ $to == app || $to == cli ]]; then
      why="feature folders never include app/ or cli/"
    elif ! is_page "$name" && [[ $target =~ $widget_header ]]; then
      why="only the pages of $folder/ may use widgets"
    fi
  elif [[ $folder == cli ]]; then
    if [[ $to == app || $to == widgets ]] || { [[ -n $to ]] && is_page "$target"; }; then
      why="cli/ never includes app/, widgets/ or a page"
    fi
  elif [[ $folder == widgets && ( $to == app || $to == cli ) ]]; then
    why="widgets/ never includes app/ or cli/"
  fi
  if [[ -z $why && -n $to ]] && has "$features" "$to" && is_page "$target" \
    && [[ $folder != app && $folder != "$to" ]]; then
    why="a page of $to/ is included only by app/ and by $to/"
  fi

  if [[ -n $why ]]; then
    echo "src/$rel:$line: #include $target: $why"
    count=$((count + 1))
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' "$src" | sort -t: -k1,1 -k2,2n)

if [[ $count -gt 0 ]]; then
  echo "layer check: $count upward include(s) in $src" >&2
  exit 1
fi
echo "layer check: no upward include in $src"
