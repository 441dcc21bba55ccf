#!/usr/bin/env python3
"""Check the asset bundle: catalogues, symbol pictures, background, credit pictures, notes, licences.

usage: python3 tools/verify-bundle.py [BUNDLE_DIR]   (default: data/ of this checkout)
Prints one line per failed check and 'N passed, M failed'; exits 1 when anything failed.
Standard library only, so the test suite needs nothing beyond python3.
"""
import json
import math
import os
import re
import struct
import sys
import wave

NOTES_HZ = [523.25, 587.33, 659.26, 698.46, 783.99, 880.00, 987.77]  # C5..B5
CREDITS = ('openmoji', 'unicode-cldr', 'speech')
# The fonts the app loads at start-up, and the licence each ships under.
FONTS = {'fonts/DejaVuSans.ttf': 'LICENSES/DejaVu-Fonts.txt',
         'fonts/DejaVuSans-Bold.ttf': 'LICENSES/DejaVu-Fonts.txt',
         'fonts/Lohit-Tamil.ttf': 'LICENSES/OFL-1.1.txt'}
TAMIL = re.compile('[\u0B80-\u0BFF]')
# Ids become file names; the app refuses anything that could leave the bundle, so a shipped id
# outside this alphabet, or one that Windows reads as a device (refused on every platform), would
# show as a missing picture.
SAFE_ID = re.compile('[a-z0-9_]+')
DEVICE_ID = re.compile('(con|prn|aux|nul|com[0-9]|lpt[0-9])')


def png_info(path):
    """(width, height, colour_type, has_trns); raises ValueError on a file that is not a PNG."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        raise ValueError('not a PNG')
    w, h, _, ctype = struct.unpack('>IIBB', data[16:26])
    return w, h, ctype, b'tRNS' in data


def jpeg_size(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:2] != b'\xff\xd8':
        raise ValueError('not a JPEG')
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            raise ValueError(f'broken marker at byte {i}')
        marker, length = data[i + 1], struct.unpack('>H', data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack('>HH', data[i + 5:i + 9])
            return w, h
        i += 2 + length
    raise ValueError('no frame header')


def wav_format(path):
    """(format tag, channels, rate, bits) from the RIFF 'fmt ' chunk."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        raise ValueError('not a RIFF WAVE file')
    i = 12
    while i + 8 <= len(data):
        cid, size = data[i:i + 4], struct.unpack('<I', data[i + 4:i + 8])[0]
        if cid == b'fmt ':
            tag, channels, rate = struct.unpack('<HHI', data[i + 8:i + 16])
            bits = struct.unpack('<H', data[i + 22:i + 24])[0]
            return tag, channels, rate, bits
        i += 8 + size + (size & 1)
    raise ValueError('no fmt chunk')


def goertzel(samples, rate, freq):
    k = 2 * math.cos(2 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def load_catalogue(path):
    """The list of (category name, [(id, words)]); raises ValueError on anything malformed."""
    with open(path, 'rb') as f:
        raw = f.read()
    text = raw.decode('utf-8')  # strict: invalid UTF-8 raises
    doc = json.loads(text)
    if not isinstance(doc, dict) or not isinstance(doc.get('categories'), list):
        raise ValueError('top level is not an object with a "categories" array')
    result = []
    for n, c in enumerate(doc['categories']):
        if not isinstance(c, dict) or not isinstance(c.get('name'), str) or not isinstance(c.get('imageIds'), list):
            raise ValueError(f'category {n}: needs a string "name" and an array "imageIds"')
        symbols = []
        for m, s in enumerate(c['imageIds']):
            if not isinstance(s, dict):
                raise ValueError(f'category {c["name"]!r}, symbol {m}: not an object')
            sid = s.get('id')
            if isinstance(sid, bool) or not isinstance(sid, (str, int)):
                raise ValueError(f'category {c["name"]!r}, symbol {m}: "id" is not a string or whole number')
            words = s.get('text')
            if not (isinstance(words, list) and words and all(isinstance(t, str) and t.strip() for t in words)):
                raise ValueError(f'category {c["name"]!r}, symbol {sid!r}: "text" is not a list of words')
            symbols.append((str(sid), words))
        result.append((c['name'], symbols))
    return result


def check_bundle(root):
    """Yield (check name, problem or None) for every check."""
    assets = os.path.join(root, 'lib', 'assets')
    expected = set()  # every file the bundle should hold, relative to root
    cats = {}
    for lang in ('english', 'tamil'):
        rel = f'lib/assets/{lang}_category.json'
        expected.add(rel)
        try:
            cats[lang] = load_catalogue(os.path.join(root, rel))
            yield f'{rel} parses', None
        except (OSError, ValueError) as e:
            yield f'{rel} parses', str(e)

    if len(cats) == 2:
        def shape(c):
            return [[sid for sid, _ in symbols] for _, symbols in c]
        en, ta = shape(cats['english']), shape(cats['tamil'])
        problem = None
        if len(en) != len(ta):
            problem = f'{len(en)} English categories, {len(ta)} Tamil'
        else:
            for n, (a, b) in enumerate(zip(en, ta)):
                if a != b:
                    problem = f'category {n} ({cats["english"][n][0]!r}) differs: {a[:4]}... vs {b[:4]}...'
                    break
        yield 'both catalogues: same categories, same ids, same order', problem

        for lang, c in cats.items():
            names = [name for name, _ in c]
            yield f'{lang}: category names unique and not empty', \
                None if len(names) == len(set(names)) and all(n.strip() for n in names) else f'names: {names}'
            ids = [sid for _, symbols in c for sid, _ in symbols]
            dup = sorted({i for i in ids if ids.count(i) > 1})
            yield f'{lang}: ids unique', None if not dup else f'duplicates: {dup[:5]}'
            unsafe = [i for i in ids if not SAFE_ID.fullmatch(i) or DEVICE_ID.fullmatch(i)]
            yield f'{lang}: ids are plain file names [a-z0-9_]', None if not unsafe else f'unsafe: {unsafe[:5]}'
            if lang == 'tamil':
                bad = [t for name, symbols in c for t in [name] + [w for _, ws in symbols for w in ws]
                       if not TAMIL.search(t)]
                yield 'tamil: names and words are in Tamil script', None if not bad else f'not Tamil: {bad[:5]}'

        ids = {sid for lang in cats for _, symbols in cats[lang] for sid, _ in symbols}
        try:
            files = {f[:-4] for f in os.listdir(os.path.join(assets, 'symbols')) if f.endswith('.png')}
        except OSError as e:
            files = set()
            yield 'lib/assets/symbols/ exists', str(e)
        yield 'every id in both catalogues has a picture', \
            None if ids <= files else f'missing: {sorted(ids - files)[:5]}'
        expected |= {f'lib/assets/symbols/{i}.png' for i in ids}
    elif os.path.isdir(os.path.join(assets, 'symbols')):
        # Without both catalogues the pictures cannot be matched to ids: report only the parse error.
        expected |= {f'lib/assets/symbols/{f}' for f in os.listdir(os.path.join(assets, 'symbols'))}

    pictures = sorted(p for p in expected if p.startswith('lib/assets/symbols/'))
    pictures += [f'lib/assets/{c}.png' for c in CREDITS]
    expected |= set(pictures)
    for rel in pictures:
        try:
            w, h, ctype, trns = png_info(os.path.join(root, rel))
            ok = (w, h) == (256, 256) and (ctype in (4, 6) or trns)
            yield f'{rel} is a 256x256 PNG with transparency', None if ok else f'{w}x{h} colour type {ctype}'
        except (OSError, ValueError) as e:
            yield f'{rel} is a 256x256 PNG with transparency', str(e)

    rel = 'lib/assets/test.jpg'
    expected.add(rel)
    try:
        size = jpeg_size(os.path.join(root, rel))
        yield f'{rel} is a 1920x1080 JPEG', None if size == (1920, 1080) else f'{size[0]}x{size[1]}'
    except (OSError, ValueError) as e:
        yield f'{rel} is a 1920x1080 JPEG', str(e)

    for n, hz in enumerate(NOTES_HZ, 1):
        rel = f'assets/note{n}.wav'
        expected.add(rel)
        path = os.path.join(root, rel)
        try:
            tag, channels, rate, bits = wav_format(path)
            yield f'{rel} is 16-bit PCM', None if (tag, bits) == (1, 16) else f'format tag {tag}, {bits} bits'
            yield f'{rel} is mono 44.1 kHz', None if (channels, rate) == (1, 44100) else f'{channels} ch, {rate} Hz'
            if (tag, bits, channels) != (1, 16, 1):
                continue
            with wave.open(path) as w:
                frames = w.readframes(w.getnframes())
            x = struct.unpack(f'<{len(frames) // 2}h', frames)
            yield f'{rel} lasts 0.9-1.1 s', None if 0.9 <= len(x) / 44100 <= 1.1 else f'{len(x) / 44100:.2f} s'
            peak = max(abs(v) for v in x)
            yield f'{rel} loud but not clipped', None if 8000 < peak < 32767 else f'peak {peak}'
            def rms(a):
                return math.sqrt(sum(v * v for v in a) / len(a))
            head, tail = rms(x[:4410]), rms(x[-4410:]) or 1e-9
            yield f'{rel} dies away', None if head / tail > 20 else f'head/tail {head / tail:.1f}'
            seg = x[:13230]
            here, lo, hi = (goertzel(seg, 44100, hz * 2 ** (s / 12)) for s in (0, -1, 1))
            yield f'{rel} tuned to {hz} Hz', None if here > 10 * max(lo, hi) else 'strongest partial is off pitch'
        except (OSError, EOFError, ValueError, wave.Error, struct.error) as e:
            yield f'{rel} is 16-bit PCM', str(e)

    for rel in FONTS:
        expected.add(rel)
        try:
            with open(os.path.join(root, rel), 'rb') as f:
                magic = f.read(4)
            yield f'{rel} is a TrueType font', None if magic == b'\x00\x01\x00\x00' else f'starts with {magic!r}'
        except OSError as e:
            yield f'{rel} is a TrueType font', str(e)

    for rel in ('LICENSES/CC-BY-SA-4.0.txt', 'LICENSES/Unicode-3.0.txt', 'ATTRIBUTION.md',
                *sorted(set(FONTS.values()))):
        expected.add(rel)
        path = os.path.join(root, rel)
        yield f'{rel} present', None if os.path.isfile(path) and os.path.getsize(path) > 0 else 'missing or empty'
    try:
        with open(os.path.join(root, 'ATTRIBUTION.md'), encoding='utf-8') as f:
            text = f.read()
        yield 'ATTRIBUTION.md names OpenMoji and CC BY-SA 4.0', \
            None if 'OpenMoji' in text and 'CC BY-SA 4.0' in text else 'missing'
        # CC BY-SA asks for credit per work: every shipped picture has its designer row.
        unlisted = [p for p in pictures if f'| {p} |' not in text]
        unlisted += [p for p in FONTS if p not in text]
        yield 'ATTRIBUTION.md credits every picture and font', None if not unlisted else f'not listed: {unlisted[:5]}'
    except (OSError, ValueError) as e:
        yield 'ATTRIBUTION.md readable', str(e)

    present = set()
    for dirpath, _, filenames in os.walk(root):
        for f in filenames:
            present.add(os.path.relpath(os.path.join(dirpath, f), root).replace(os.sep, '/'))
    stray = sorted(present - expected)
    yield 'no stray files in the bundle', None if not stray else f'unexpected: {stray[:5]}'


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data')
    results = list(check_bundle(root))
    failed = [(n, p) for n, p in results if p]
    for n, p in failed:
        print(f'FAIL {n}: {p}')
    print(f'{len(results) - len(failed)} passed, {len(failed)} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
