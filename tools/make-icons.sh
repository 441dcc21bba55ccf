#!/bin/sh
# make-icons.sh - regenerate the application icon (packaging/linux/icons/) from the bundle's
# "talk" picture (OpenMoji 1F5E3 "speaking head", CC BY-SA 4.0): the picture on a light yellow
# card with the red scan frame, as a lit card looks in the app. The result is committed; the build
# only installs it. Needs ImageMagick and coreutils' base64.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$HERE/../data/lib/assets/symbols/talk.png
OUT=$HERE/../packaging/linux/icons
IM=/usr/bin/convert                      # Debian's ImageMagick 6 (something else may shadow it on PATH)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-icons.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# One geometry for both forms, in a 256 x 256 box: the card, then the picture at 200 px with its
# shoulders resting on the frame.
CARD_FILL='#FFFF8D' FRAME='#F44336' FRAME_WIDTH=10 RADIUS=44
PICTURE_SIZE=200 PICTURE_X=28 PICTURE_Y=48

"$IM" "$SRC" -resize "${PICTURE_SIZE}x${PICTURE_SIZE}" -strip "PNG32:$WORK/picture.png"
"$IM" -size 256x256 xc:none -fill "$CARD_FILL" -stroke "$FRAME" -strokewidth "$FRAME_WIDTH" \
    -draw "roundrectangle 10,10 245,245 $RADIUS,$RADIUS" \
    "$WORK/picture.png" -geometry "+$PICTURE_X+$PICTURE_Y" -compose over -composite \
    -strip "PNG32:$WORK/256.png"

mkdir -p "$OUT"
for size in 16 22 24 32 48 64 128 256; do
  "$IM" "$WORK/256.png" -filter Lanczos -resize "${size}x${size}" -strip "PNG32:$OUT/$size.png"
done

# The scalable form: the card drawn as vectors; the picture is embedded as the 200 px raster,
# because the bundle keeps no vector source of it.
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n'
  printf '<!-- Orvanel. Picture: OpenMoji 1F5E3 "speaking head" by Johanna Wellnitz, https://openmoji.org/, CC BY-SA 4.0 -->\n'
  printf '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="256" height="256" viewBox="0 0 256 256">\n'
  printf '  <rect x="10" y="10" width="235" height="235" rx="%s" ry="%s" fill="%s" stroke="%s" stroke-width="%s"/>\n' \
      "$RADIUS" "$RADIUS" "$CARD_FILL" "$FRAME" "$FRAME_WIDTH"
  printf '  <image x="%s" y="%s" width="%s" height="%s" xlink:href="data:image/png;base64,%s"/>\n' \
      "$PICTURE_X" "$PICTURE_Y" "$PICTURE_SIZE" "$PICTURE_SIZE" "$(base64 -w0 "$WORK/picture.png")"
  printf '</svg>\n'
} > "$OUT/scalable.svg"
echo "icons: $(ls "$OUT" | tr '\n' ' ')"
