"""Check the vocabulary table against OpenMoji and Unicode CLDR, then write both catalogues.

usage: python3 make_catalogue.py VOCAB_TSV CATEGORIES_TSV NODE_MODULES OUTDIR
Writes OUTDIR/english_category.json and OUTDIR/tamil_category.json; exits 1 on any error in the
table (nothing is written then).
"""
import collections
import json
import os
import re
import sys

FIELDS = ['category', 'id', 'english', 'hexcode', 'tamil', 'ta_source', 'picture']


def read_table(path, fields):
    rows = []
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            if line.startswith('#') or not line.strip():
                continue
            parts = line.rstrip('\n').split('\t')
            if len(parts) != len(fields):
                raise SystemExit(f'{path}:{n}: expected {len(fields)} tab-separated fields, got {len(parts)}')
            rows.append(dict(zip(fields, parts), line=n))
    return rows


def load_json(path):
    with open(path, encoding='utf-8') as f:
        return json.load(f)


def load_cldr(nm, lang):
    a = load_json(f'{nm}/cldr-annotations-full/annotations/{lang}/annotations.json')
    d = load_json(f'{nm}/cldr-annotations-derived-full/annotationsDerived/{lang}/annotations.json')
    m = dict(d['annotationsDerived']['annotations'])
    m.update(a['annotations']['annotations'])
    return m


def cldr_entry(m, hexcode):
    s = ''.join(chr(int(h, 16)) for h in hexcode.split('-'))
    for k in (s, s.replace('\ufe0f', ''), s + '\ufe0f'):
        if k in m:
            return m[k]
    return None


def validate(rows, ta_names, nm, ta_cldr):
    errors = []
    om = {x['hexcode'] for x in load_json(f'{nm}/openmoji/data/openmoji.json')}
    seen = collections.defaultdict(dict)
    finished = set()
    for i, r in enumerate(rows):
        where = f"vocab.tsv line {r['line']} ({r['id']})"
        # The id becomes a file name inside the bundle: keep it to a safe alphabet.
        if not re.fullmatch(r'[a-z0-9_]+', r['id']):
            errors.append(f'{where}: id must be [a-z0-9_]+')
        for key in ('id', 'hexcode', 'english', 'tamil'):
            if r[key] in seen[key]:
                errors.append(f"{where}: duplicate {key} {r[key]!r} (also line {seen[key][r[key]]})")
            seen[key][r[key]] = r['line']
        # A category's rows must be contiguous, or it would show up twice on the board.
        if i and rows[i - 1]['category'] != r['category']:
            finished.add(rows[i - 1]['category'])
        if r['category'] in finished:
            errors.append(f"{where}: category {r['category']!r} appears again after other categories")
        if r['hexcode'] not in om or not os.path.exists(f"{nm}/openmoji/color/svg/{r['hexcode']}.svg"):
            errors.append(f"{where}: no OpenMoji picture {r['hexcode']}")
        if r['category'] not in ta_names:
            errors.append(f"{where}: category {r['category']!r} has no Tamil name in categories.tsv")
        if r['picture'] not in ('good', 'weak'):
            errors.append(f"{where}: picture must be good|weak")
        if not r['english'].strip():
            errors.append(f"{where}: English words empty")
        if not r['tamil'].strip() or re.search(r'[A-Za-z]', r['tamil']):
            errors.append(f"{where}: Tamil words empty or contain Latin letters")
        e = cldr_entry(ta_cldr, r['hexcode'])
        tts, kws = (e['tts'][0] if e else None), (e['default'] if e else [])
        src = r['ta_source']
        if src == 'tts' and r['tamil'] != tts:
            errors.append(f"{where}: claims the CLDR name but the CLDR Tamil name is {tts!r}")
        elif src == 'kw' and r['tamil'] not in kws:
            errors.append(f"{where}: claims a CLDR keyword but {r['tamil']!r} is not in {kws}")
        elif src == 'manual' and (r['tamil'] == tts or r['tamil'] in kws):
            errors.append(f"{where}: marked manual but CLDR has it (use tts or kw)")
        elif src not in ('tts', 'kw', 'manual'):
            errors.append(f"{where}: ta_source must be tts|kw|manual")
    return errors


def catalogue(rows, ta_names, lang):
    cats = []
    for r in rows:
        name = r['category'] if lang == 'english' else ta_names[r['category']]
        if not cats or cats[-1]['name'] != name:
            cats.append({'name': name, 'imageIds': []})
        cats[-1]['imageIds'].append({'id': r['id'], 'text': [r[lang]]})
    return {'categories': cats}


def main(vocab, categories, nm, outdir):
    rows = read_table(vocab, FIELDS)
    ta_names = {r['english']: r['tamil'] for r in read_table(categories, ['english', 'tamil'])}
    errors = validate(rows, ta_names, nm, load_cldr(nm, 'ta'))
    for e in errors:
        print('ERROR', e, file=sys.stderr)
    if errors:
        return 1
    os.makedirs(outdir, exist_ok=True)
    for lang in ('english', 'tamil'):
        with open(os.path.join(outdir, f'{lang}_category.json'), 'w', encoding='utf-8', newline='\n') as f:
            json.dump(catalogue(rows, ta_names, lang), f, ensure_ascii=False, indent=1)
            f.write('\n')
    c = collections.Counter(r['ta_source'] for r in rows)
    weak = [r['id'] for r in rows if r['picture'] == 'weak']
    print(f"{len(rows)} symbols in {len(set(r['category'] for r in rows))} categories; "
          f"Tamil from CLDR name {c['tts']}, CLDR keyword {c['kw']}, written for the app {c['manual']}; "
          f"weak pictures: {weak}")
    return 0


if __name__ == '__main__':
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    sys.exit(main(*sys.argv[1:]))
