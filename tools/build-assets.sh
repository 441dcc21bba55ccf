#!/bin/sh
# build-assets.sh [BUNDLE_DIR] - regenerate the whole asset bundle (default: data/ of this checkout)
# from the tables in tools/assets/ and pinned npm tarballs.
#
# Inputs: tools/assets/vocab.tsv (the vocabulary: one symbol a row), categories.tsv (Tamil category
# names), credits.tsv (about-page pictures). Everything in the bundle comes from these, OpenMoji
# 17.0.0 (pictures), Unicode CLDR 49 (words and the check of the Tamil sources), SoX (notes) and
# ImageMagick (background). The result is committed: building the app never runs this script.
#
# Network: the npm registry (npm pack) and, for missing tools, Debian's archive (apt-get).
# The bundle is built in a scratch folder and checked with tools/verify-bundle.py; BUNDLE_DIR is
# replaced only when every check passed.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
TABLES=$HERE/assets
OUT=$(realpath -m "${1:-$HERE/../data}")
PY=/usr/bin/python3                      # Debian's, whatever else is first on PATH
IM=/usr/bin/convert                      # Debian's ImageMagick 6 (something else may shadow it on PATH)

# 0. this script's own tools (not needed to build or test the app)
# command:package pairs; a command already present (say npm from another source) is not reinstalled
missing=""
for pair in rsvg-convert:librsvg2-bin /usr/bin/convert:imagemagick pngquant:pngquant optipng:optipng \
            sox:sox openssl:openssl /usr/bin/python3:python3 npm:npm realpath:coreutils; do
  command -v "${pair%%:*}" >/dev/null 2>&1 || missing="$missing ${pair#*:}"
done
# the bundled fonts come from Debian's font packages
for pair in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:fonts-dejavu-core \
            /usr/share/fonts/truetype/lohit-tamil/Lohit-Tamil.ttf:fonts-lohit-taml; do
  [ -f "${pair%%:*}" ] || missing="$missing ${pair#*:}"
done
if [ -n "$missing" ]; then
  echo "Installing the asset tools:$missing"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-assets.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
B=$WORK/bundle
mkdir -p "$B/lib/assets/symbols" "$B/assets" "$B/LICENSES" "$B/fonts"

# 1. pinned sources (about 15 MB of tarballs), integrity checked against the pinned sha512
cd "$WORK"
npm_config_cache=$WORK/npm-cache npm pack --silent \
    openmoji@17.0.0 cldr-annotations-full@49.0.0 cldr-annotations-derived-full@49.0.0 >/dev/null
check() {
  got="sha512-$(openssl dgst -sha512 -binary "$1" | base64 -w0)"
  [ "$got" = "$2" ] || { echo "integrity mismatch for $1: $got" >&2; exit 1; }
}
check openmoji-17.0.0.tgz sha512-EBnYrNGdcdw+OSXmENeNE1yBNRu6tOraTmoOyUbJkTmvT/+XETp8RZLSJFzD3lrPc5N9CzsyPnRTk0Vp4UaI9w==
check cldr-annotations-full-49.0.0.tgz sha512-AYFll+64o58nWlCq+EEmQE1G+zyw6avVdYlsr4edLEQ3tTb7tVldu2ICD4bbCyx62cchP4j5lUtXLbFqajqgbg==
check cldr-annotations-derived-full-49.0.0.tgz sha512-dao837mPbiEytwUeJSEBs6lE/83mWf6v5fE/9SUMLDttkHMr0M8TPjsixkTeKSHA0u5nDGeoHOBoGzlEHAG7Aw==
NM=$WORK/node_modules
mkdir -p "$NM/openmoji" "$NM/cldr-annotations-full" "$NM/cldr-annotations-derived-full"
tar -xzf openmoji-17.0.0.tgz -C "$NM/openmoji" --strip-components=1 \
    package/color/svg package/data/openmoji.json package/LICENSE.txt
tar -xzf cldr-annotations-full-49.0.0.tgz -C "$NM/cldr-annotations-full" --strip-components=1 \
    package/annotations/en package/annotations/ta package/LICENSE
tar -xzf cldr-annotations-derived-full-49.0.0.tgz -C "$NM/cldr-annotations-derived-full" --strip-components=1 \
    package/annotationsDerived/en package/annotationsDerived/ta

# 2. catalogues (checks vocab.tsv against OpenMoji and CLDR first)
"$PY" "$TABLES/make_catalogue.py" "$TABLES/vocab.tsv" "$TABLES/categories.tsv" "$NM" "$B/lib/assets"

# 3. pictures: SVG -> 1024 px -> trim margins -> fit 240 px -> centre on transparent 256x256 -> palette
render() { # hexcode out.png
  svg=$NM/openmoji/color/svg/$1.svg
  [ -f "$svg" ] || { echo "no OpenMoji picture $1" >&2; exit 1; }
  rsvg-convert -w 1024 -h 1024 "$svg" | "$IM" png:- -trim +repage -resize 240x240 \
      -background none -gravity center -extent 256x256 -strip "PNG32:$2"
  pngquant --force --skip-if-larger --quality=70-95 --speed 1 --strip --output "$2" -- "$2" \
      || case $? in 98|99) ;; *) exit 1 ;; esac      # 98/99: quality not reached, 32-bit file kept
  optipng -quiet -o2 -strip all "$2"
}
grep -v '^#' "$TABLES/vocab.tsv" | cut -f2,4 | while IFS="$(printf '\t')" read -r id hex; do
  render "$hex" "$B/lib/assets/symbols/$id.png"
done
grep -v '^#' "$TABLES/credits.tsv" | cut -f1,2 | while IFS="$(printf '\t')" read -r name hex; do
  render "$hex" "$B/lib/assets/$name.png"
done

# 4. xylophone notes note1..note7 (C5..B5)
sh "$TABLES/make-notes.sh" "$B/assets"

# 5. background: soft warm-to-cool vertical gradient x faint radial vignette, light noise against banding
"$IM" -size 1920x1080 gradient:'#F5F1E8'-'#DDE8F0' \
    \( -size 2400x2400 radial-gradient:'#FFFFFF'-'#E6E6E6' -gravity center -crop 1920x1080+0+0 +repage \) \
    -compose multiply -composite -seed 7 -attenuate 0.25 +noise Uniform -colorspace sRGB \
    -strip -sampling-factor 4:2:0 -interlace Plane -quality 85 "$B/lib/assets/test.jpg"

# 6. licences and attribution
cp "$NM/openmoji/LICENSE.txt" "$B/LICENSES/CC-BY-SA-4.0.txt"
cp "$NM/cldr-annotations-full/LICENSE" "$B/LICENSES/Unicode-3.0.txt"
"$PY" "$TABLES/attribution.py" "$NM" "$TABLES/vocab.tsv" "$TABLES/credits.tsv" > "$B/ATTRIBUTION.md"
# the fonts the app loads at start-up, unchanged, with their licences
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
   /usr/share/fonts/truetype/lohit-tamil/Lohit-Tamil.ttf "$B/fonts/"
"$PY" "$TABLES/font_licences.py" "$B/LICENSES"

# 7. check, then replace the bundle as a whole
"$PY" "$HERE/verify-bundle.py" "$B"
rm -rf "$OUT"
mkdir -p "$(dirname "$OUT")"
cp -R "$B" "$OUT"
echo "bundle: $OUT, $(find "$OUT" -type f | wc -l) files, $(du -sb "$OUT" | cut -f1) bytes"
