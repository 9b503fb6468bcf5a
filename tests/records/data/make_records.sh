#!/usr/bin/env bash
# Remakes the MARC fixtures from their text (YAZ line format) beside them:
#   cnmarc.mrc          two CNMARC records, ISO 2709, UTF-8
#   cnmarc-gb18030.mrc  the same in GB18030
#   cnmarc.xml          the same as MARCXML
#   marc21.mrc          two MARC 21 records, ISO 2709
# Needs yaz-marcdump (package yaz).
set -euo pipefail
cd "$(dirname "$0")"
yaz-marcdump -i line -o marc cnmarc.txt > cnmarc.mrc
yaz-marcdump -f utf-8 -t gb18030 -i line -o marc cnmarc.txt > cnmarc-gb18030.mrc
yaz-marcdump -i line -o marcxml cnmarc.txt > cnmarc.xml
yaz-marcdump -i line -o marc marc21.txt > marc21.mrc
