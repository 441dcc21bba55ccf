#!/usr/bin/env python3
"""Fails when an executable or library would look for shared libraries in the current folder.

The dynamic loader reads an empty or relative RPATH/RUNPATH entry against the working directory,
so a program started from a folder holding a library named like one of its dependencies would load
it. Allowed entries: absolute paths and $ORIGIN-based ones.
"""
import argparse
import os
import subprocess
import sys
import tempfile


def bad_entries(search_path):
    """The entries of a colon-separated search path that depend on the working directory."""
    return [e for e in search_path.split(":")
            if not (e.startswith("/") or e.startswith("$ORIGIN") or e.startswith("${ORIGIN}"))]


def _check_classifier():
    table = [
        ("::::", ["", "", "", "", ""]),
        ("", [""]),
        (".", ["."]),
        ("lib:/usr/lib", ["lib"]),
        ("../lib", ["../lib"]),
        ("$ORIGIN:$ORIGIN/../lib:${ORIGIN}/x", []),
        ("/opt/qt/lib", []),
        ("/opt/qt/lib:", [""]),
    ]
    for path, expected in table:
        got = bad_entries(path)
        if got != expected:
            sys.exit(f"runpath.py is broken: bad_entries({path!r}) gave {got!r}, expected {expected!r}")


def _is_elf(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False


def _elf_files(paths):
    for root in paths:
        if os.path.isfile(root):
            if _is_elf(root):
                yield root
            continue
        for folder, _, names in os.walk(root):
            for name in sorted(names):
                path = os.path.join(folder, name)
                if not os.path.islink(path) and _is_elf(path):
                    yield path


def _search_paths(path):
    """(tag, value) for each RPATH and RUNPATH entry of the file's dynamic section."""
    out = subprocess.run(["readelf", "-d", "-W", path], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        for tag in ("RPATH", "RUNPATH"):
            if f"({tag})" in line and "[" in line:
                yield tag, line[line.index("[") + 1:line.rindex("]")]


def check(paths, what):
    files = list(_elf_files(paths))
    if not files:
        print(f"FAIL {what}: no ELF file found")
        return False
    ok = True
    for path in files:
        for tag, value in _search_paths(path):
            bad = bad_entries(value)
            if bad:
                ok = False
                kinds = ", ".join(repr(e) for e in dict.fromkeys(bad))
                print(f"FAIL {path}: {tag} [{value}] has {len(bad)} entries read against the working "
                      f"directory ({kinds})")
    print(f"{'ok' if ok else 'FAIL'} {what}: {len(files)} ELF files")
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", metavar="BUILD_DIR",
                        help="every ELF file in BUILD_DIR/bin, then every ELF file that "
                             "`cmake --install BUILD_DIR` puts into a scratch prefix")
    parser.add_argument("--label", help="names PATHS in the report")
    parser.add_argument("paths", nargs="*", metavar="PATH",
                        help="files, or folders searched recursively, for ELF files")
    args = parser.parse_args()
    if not args.build and not args.paths:
        parser.error("nothing to check")
    _check_classifier()
    ok = True
    if args.build:
        ok &= check([os.path.join(args.build, "bin")], f"built in {args.build}/bin")
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", args.build, "--prefix", prefix],
                           check=True, stdout=subprocess.DEVNULL)
            ok &= check([prefix], "installed by cmake --install")
    if args.paths:
        ok &= check(args.paths, args.label or " ".join(args.paths))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
