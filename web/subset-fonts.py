#!/usr/bin/python3
"""Cuts the DejaVu fonts down to the characters the web app can draw, for the phone's
first download.

The characters: printable ASCII, Latin-1 and the other letters and signs of the five
languages (French's œ and Ÿ, typographic quotes and dashes, the euro), what the interface
draws (arrows, ellipsis, bullets, the play and stop marks, the replacement character),
every character of the content's text files (catalogues, characters, sentence and
subtitle files: their JSON strings) and every character of the string literals in the
app's sources (its labels and translations).

Usage: subset-fonts.py --content DIR --sources DIR... --fonts DIR --out DIR FONT...
Writes OUT/FONT for each FONT of the fonts folder and OUT/characters.txt (one code point
a line, "U+00E9 é"). A character of the content or the sources that the regular font
lacks is an error naming its file: the phone would draw a blank.
"""
import argparse
import json
import os
import re
import sys
import unicodedata

from fontTools import subset
from fontTools.ttLib import TTFont

# Letters of pt, es, fr and it beyond Latin-1 (Latin Extended-A), the quotes, dashes and
# signs their texts use, and what the interface draws.
EXTRA = (
    "\u0152\u0153\u0178"                    # Œ œ Ÿ
    "\u2018\u2019\u201a\u201c\u201d\u201e"  # ‘ ’ ‚ “ ” „
    "\u2039\u203a"                          # ‹ ›
    "\u2013\u2014\u2026\u2022\u00b7"        # – — … • ·
    "\u20ac\u2122\u2032\u2033"              # € ™ ′ ″
    "\u2190\u2191\u2192\u2193"              # ← ↑ → ↓
    "\u25b2\u25b4\u25b6\u25bc\u25be\u25c0\u25a0"  # ▲ ▴ ▶ ▼ ▾ ◀ ■
    "\u2630\u2713\u2715\u00d7"              # ☰ ✓ ✕ ×
    "\u202f\u00a0\u2009"                    # narrow, no-break and thin spaces
    "\ufffd"                                # the replacement for broken text
)

# Text files of the content whose strings are drawn; AR recordings and tracks are not.
CONTENT_FOLDERS = ("Catalogue", "Characters", "SubsLib", "Subtitles")
MAX_FILE = 16 * 1024 * 1024  # the size the content readers take
SOURCE_SUFFIXES = (".cpp", ".h")

# C++ tokens that can hold a quote: comments, character and string literals (an optional
# encoding prefix). Raw strings in our sources are shaders, never drawn.
TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
ESCAPE = re.compile(r'\\(x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|[0-7]{1,3}|.)', re.S)
SIMPLE = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def base_characters():
    chars = {chr(c) for c in range(0x20, 0x7f)}
    chars |= {chr(c) for c in range(0xa0, 0x100)}
    chars |= set(EXTRA)
    return chars


def drawable(c):
    return not unicodedata.category(c).startswith("C") or c in "\u00ad"


def literal_text(body):
    """The UTF-8 text a C++ string literal's body (without its quotes) stands for."""
    out = bytearray()
    pos = 0
    for m in ESCAPE.finditer(body):
        out += body[pos:m.start()].encode("utf-8")
        e = m.group(1)
        if e[0] == "x":
            out.append(int(e[1:], 16) & 0xff)
        elif e[0] in "uU":
            out += chr(int(e[1:], 16)).encode("utf-8", "replace")
        elif e[0] in "01234567":
            out.append(int(e, 8) & 0xff)
        else:
            out += SIMPLE.get(e, e).encode("utf-8")
        pos = m.end()
    out += body[pos:].encode("utf-8")
    return out.decode("utf-8", "replace")


def source_characters(folder):
    """{character: first file that uses it} for the string literals of the sources."""
    found = {}
    for dirpath, dirnames, filenames in os.walk(folder):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for token in TOKEN.finditer(text):
                t = token.group(0)
                if not t.endswith('"'):
                    continue
                for c in literal_text(t[t.index('"') + 1:-1]):
                    if drawable(c):
                        found.setdefault(c, path)
    return found


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)


def content_characters(root):
    """{character: first file that uses it} for the strings of the content's text files.
    A file that is not JSON is the content check's business; here it is named and skipped."""
    found = {}
    for sub in CONTENT_FOLDERS:
        folder = os.path.join(root, sub)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not name.endswith(".json") or not os.path.isfile(path):
                continue
            if os.path.getsize(path) > MAX_FILE:
                print(f"subset-fonts: {path}: larger than 16 MiB, its characters are not taken", file=sys.stderr)
                continue
            try:
                with open(path, encoding="utf-8-sig") as f:
                    data = json.load(f)
            except (OSError, ValueError) as e:
                print(f"subset-fonts: {path}: not read ({e}), its characters are not taken", file=sys.stderr)
                continue
            for s in strings(data):
                for c in s:
                    if drawable(c):
                        found.setdefault(c, path)
    return found


def main():
    parser = argparse.ArgumentParser(description="Subsets the web build's fonts.")
    parser.add_argument("--content", required=True)
    parser.add_argument("--sources", nargs="+", default=[])
    parser.add_argument("--fonts", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("font", nargs="+")
    args = parser.parse_args()

    used = {}
    for folder in args.sources:
        for c, path in source_characters(folder).items():
            used.setdefault(c, path)
    for c, path in content_characters(args.content).items():
        used.setdefault(c, path)

    regular = TTFont(os.path.join(args.fonts, args.font[0]))
    cmap = regular.getBestCmap()
    lacking = sorted((c for c in used if ord(c) not in cmap), key=ord)
    for c in lacking:
        print(f"subset-fonts: {used[c]}: the character {c!r} (U+{ord(c):04X}) is not in "
              f"{args.font[0]}, so the phone cannot draw it", file=sys.stderr)
    if lacking:
        return 1

    chars = sorted((base_characters() | set(used)) & {chr(c) for c in cmap}, key=ord)
    os.makedirs(args.out, exist_ok=True)
    options = subset.Options()
    options.layout_features = ["*"]     # kerning and marks, as the full font shapes them
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False    # the same input makes the same bytes
    options.drop_tables += ["FFTM"]     # FontForge's own timestamps
    for name in args.font:
        font = TTFont(os.path.join(args.fonts, name))
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=[ord(c) for c in chars])
        subsetter.subset(font)
        tmp = os.path.join(args.out, name + ".tmp")
        font.save(tmp)
        os.replace(tmp, os.path.join(args.out, name))
    listing = os.path.join(args.out, "characters.txt")
    with open(listing + ".tmp", "w", encoding="utf-8") as f:
        for c in chars:
            f.write(f"U+{ord(c):04X} {c if c.isprintable() and not c.isspace() else ''}\n")
    os.replace(listing + ".tmp", listing)
    return 0


if __name__ == "__main__":
    sys.exit(main())
