#!/bin/bash
# Exports the built-in vocabulary in both languages with the vocabulary tool and has an Open Board
# reader that is not ours (pinned in package.json / package-lock.json beside this script) load each
# file. tools/install-deps.sh (test group) installs the reader into the user's cache; without node
# or npm the test is skipped.
# Usage: check_export.sh ORVANEL-VOCABULARY DATA-DIR WORK-DIR
set -euo pipefail
tool=$1 data=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v node > /dev/null || ! command -v npm > /dev/null; then
  echo "SKIP: node and npm are needed for the independent Open Board reader"
  exit 77
fi
hash="$(cat "$here/package.json" "$here/package-lock.json" | sha256sum | cut -c1-12)"
installed="${XDG_CACHE_HOME:-$HOME/.cache}/orvanel/obf-reader-$hash"
if [ ! -d "$installed/node_modules" ]; then
  echo "FAIL: the Open Board reader is not installed ($installed); run: bash tools/install-deps.sh"
  exit 1
fi
reader=$work/reader
mkdir -p "$reader"
ln -sfn "$installed/node_modules" "$reader/node_modules"
cp "$here/read_obz.js" "$reader/"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for language in english tamil; do
  # A user with no personal vocabulary: the built-in one is exported.
  XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config "$tool" export --language $language "$home/$language.obz"
  node "$reader/read_obz.js" "$home/$language.obz" "$data/lib/assets/${language}_category.json"
done
