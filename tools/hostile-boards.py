#!/usr/bin/env python3
"""Writes two board files that once made an import run out of memory or time, to measure it:

  shared-picture.obz  one board whose 400 buttons all name one 8 MiB data: picture (a few tens of
                      kB zipped, every import limit respected)
  many-buttons.obf    one board of 20,000 buttons and 20,000 images (small data: pictures)

Usage: hostile-boards.py FOLDER
"""
import base64
import json
import struct
import sys
import zipfile
import zlib
from pathlib import Path


def png(width, height, compress):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + bytes((x * 7 + y) & 0xFF for x in range(width * 3)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9 if compress else 0)) + chunk(b"IEND", b"")


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)

    # An uncompressed PNG of about 6 MiB: 8 MiB as base64.
    big = "data:image/png;base64," + base64.b64encode(png(1600, 1300, False)).decode()
    buttons = [{"id": i, "label": f"word {i}", "image_id": "big"} for i in range(400)]
    board = {"format": "open-board-0.1", "id": "b", "name": "Shared picture", "locale": "en",
             "buttons": buttons, "images": [{"id": "big", "data": big}]}
    with zipfile.ZipFile(folder / "shared-picture.obz", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("manifest.json", json.dumps({"format": "open-board-0.1", "root": "b.obf", "paths": {}}))
        z.writestr("b.obf", json.dumps(board))

    small = "data:image/png;base64," + base64.b64encode(png(4, 4, True)).decode()
    count = 20000
    buttons = [{"id": i, "label": f"w{i}", "image_id": i} for i in range(count)]
    images = [{"id": i, "data": small} for i in range(count)]
    board = {"format": "open-board-0.1", "id": "m", "name": "Many buttons", "locale": "en",
             "buttons": buttons, "images": images}
    (folder / "many-buttons.obf").write_text(json.dumps(board))
    for name in ("shared-picture.obz", "many-buttons.obf"):
        print(name, (folder / name).stat().st_size, "bytes")


if __name__ == "__main__":
    main()
