#!/usr/bin/python3
"""Reads an INI file with Python's configparser and prints {section: {key: value}} as JSON.

An independent reader for the files our INI engine writes: keys are case-folded the way configparser
does it (str.lower), "=" is the only delimiter, lines without "=" are allowed (and left out).
"""
import configparser
import json
import sys


def main() -> int:
    path = sys.argv[1]
    with open(path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8-sig")
    except UnicodeDecodeError:
        text = raw.decode("cp1252", errors="strict")
    parser = configparser.RawConfigParser(strict=False, delimiters=("=",), allow_no_value=True,
                                          interpolation=None)
    parser.read_string(text, source=path)
    out = {}
    for section in parser.sections():
        out[section] = {k: v for k, v in parser.items(section) if v is not None}
    json.dump(out, sys.stdout, ensure_ascii=False, sort_keys=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
