"""Write the licence files of the bundled fonts from Debian's copyright files of their packages.

usage: python3 font_licences.py LICENSES_DIR
"""
import sys

DEJAVU = '/usr/share/doc/fonts-dejavu-core/copyright'
LOHIT = '/usr/share/doc/fonts-lohit-taml/copyright'


def licence_text(path):
    """The licence text of the 'Files: *' paragraph of a machine-readable Debian copyright file."""
    with open(path, encoding='utf-8') as f:
        paragraphs = f.read().split('\n\n')
    para = next(p for p in paragraphs if p.startswith('Files: *'))
    out, inside = [], False
    for line in para.split('\n'):
        if line.startswith('License:'):
            inside = True
            continue
        if inside:
            line = line[1:] if line.startswith(' ') else line
            out.append('' if line == '.' else line)
    return '\n'.join(out).strip() + '\n'


def main(out):
    with open(f'{out}/DejaVu-Fonts.txt', 'w', encoding='utf-8') as f:
        f.write('DejaVu Sans (fonts/DejaVuSans.ttf, fonts/DejaVuSans-Bold.ttf), DejaVu fonts 2.37\n\n'
                'Fonts are (c) Bitstream (see below). DejaVu changes are in public domain.\n\n'
                'Bitstream Vera Fonts Copyright\n------------------------------\n\n'
                'Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera is\n'
                'a trademark of Bitstream, Inc.\n\n' + licence_text(DEJAVU))
    ofl = licence_text(LOHIT)
    if ofl.startswith('This Font Software'):
        ofl = ofl.split('\n', 3)[3].lstrip('\n')
    with open(f'{out}/OFL-1.1.txt', 'w', encoding='utf-8') as f:
        f.write('Lohit Tamil (fonts/Lohit-Tamil.ttf), Lohit fonts 2.91.3\n\n'
                'Copyright 2006, Modular Infotech Pvt Ltd.\nCopyright 2009, Red Hat, Inc.\n'
                'Copyright 2011-2012, Lohit Fonts Project contributors.\n\n'
                'This Font Software is licensed under the SIL Open Font License, Version 1.1.\n\n' + ofl)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    main(sys.argv[1])
