#!/bin/bash
# Exports the built-in vocabulary in both languages with the vocabulary tool and has an Open Board
# reader that is not ours (pinned in package.json / package-lock.json beside this script) load each
# file. The reader is installed once into the build folder; without node or npm the test is skipped.
# Usage: check_export.sh ORVANEL-VOCABULARY DATA-DIR WORK-DIR
set -euo pipefail
tool=$1 data=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v node > /dev/null || ! command -v npm > /dev/null; then
  echo "SKIP: node and npm are needed for the independent Open Board reader"
  exit 77
fi
reader=$work/reader
if ! cmp -s "$here/package-lock.json" "$reader/package-lock.json" || [ ! -d "$reader/node_modules" ]; then
  rm -rf "$reader"
  mkdir -p "$reader"
  cp "$here/package.json" "$here/package-lock.json" "$reader/"
  # No install scripts: the reader's optional native parts (for other formats) are not needed.
  (cd "$reader" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
cp "$here/read_obz.js" "$reader/"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for language in english tamil; do
  # A user with no personal vocabulary: the built-in one is exported.
  XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config "$tool" export --language $language "$home/$language.obz"
  node "$reader/read_obz.js" "$home/$language.obz" "$data/lib/assets/${language}_category.json"
done
