#!/usr/bin/python3
"""Builds the program's two private fonts from DejaVu at build time.

SRN is the icon font: every character the windows put on glyph buttons and labels is mapped to a
fitting symbol of DejaVu Sans. ROVEViz is the display face of the time-announce button: the ASCII
range of DejaVu Sans Mono Bold under its own family name.

usage: make_fonts.py <dejavu folder> <output folder>
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Character the program shows -> the symbol drawn for it.
SRN_GLYPHS = {
    "t": 0x2699,  # settings: gear
    "p": 0x25B2,  # up / main output: triangle up
    "q": 0x25BC,  # down / auxiliary output: triangle down
    "m": 0x26B2,  # search: a magnifier shape
    "s": 0x25A0,  # stop: square
    "e": 0x2715,  # exit: cross
    "c": 0x25F7,  # time announcement: clock face
    "d": 0x266B,  # jingle after the announcement: notes
    "z": 0x25CE,  # external source: bullseye
    "r": 0x21BB,  # auto repeat: clockwise arrow
    "v": 0x261D,  # touch play: pointing finger
    "a": 0x21CC,  # auto mix: harpoons
    "i": 0x25C9,  # microphone push: fisheye
    "u": 0x21CA,  # talk-over: double arrow down
    # One character serves several windows, so its symbol must read right in each of them.
    "T": 0x25C0,  # back space, show the keyboard again, turn left, meters at the left: triangle left
    "Z": 0x25B6,  # choose the jingle, meters at the right: triangle right
    "R": 0x25B6,  # turn right: triangle right
    "V": 0x25A3,  # meters in the display: a square within a square
    "A": 0x2630,  # the minimal view's elements: a list
    "Q": 0x21BA,  # back to the default grid: circle arrow
    "S": 0x2750,  # copy a colour: a shadowed square
    "+": 0x2B,  # the meter-position button's design caption
    "P": 0x50,  # playlist marker: the letter itself
    "K": 0x4B,  # locked-jingle marker: the letter itself
    "f": 0x2193,  # status "save": arrow down
    "h": 0x25F4,  # status "wait": clock quadrant
    "?": 0x2714,  # status "ok": check mark
    "x": 0x2718,  # status "no": ballot x
    "b": 0x2709,  # status "notification": envelope
    "U": 0x25B6,  # effects editor, play from the start: triangle right
    "W": 0x21E5,  # effects editor, play up to the stop: arrow to bar
    "B": 0x21BA,  # effects editor, test the loop seam: circle arrow
    ":": 0x3A,  # the effects editor's position digits and separators
    ".": 0x2E,
    "j": 0x25A1,  # status "notification", its other blink phase: empty square
    "g": 0x25A6,  # the date beside the clock: a calendar grid
    "k": 0x2328,  # MIDI: keyboard
    "n": 0x2192,  # auto mix not in its level mode: a plain arrow
    "w": 0x25CB,  # neither auto repeat nor touch play: a circle
    "D": 0x0044,  # development mode: the letter itself
    "X": 0x2193,  # MIDI learn, copy a column down: arrow down
}
SRN_GLYPHS.update({str(d): 0x30 + d for d in range(10)})


def rename(font, family):
    for rec in font["name"].names:
        if rec.nameID in (1, 16):
            rec.string = family
        elif rec.nameID == 4:
            rec.string = family
        elif rec.nameID == 6:
            rec.string = family.replace(" ", "")
        elif rec.nameID == 3:
            rec.string = family + " (Stingrack)"


def keep_only(path, unicodes):
    font = TTFont(path)
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.layout_features = []
    sub = subset.Subsetter(options)
    sub.populate(unicodes=unicodes)
    sub.subset(font)
    return font


def make_srn(src, out):
    font = keep_only(src, list(SRN_GLYPHS.values()) + [0x20])
    best = font.getBestCmap()
    mapping = {0x20: best[0x20]}
    for ch, target in SRN_GLYPHS.items():
        if target not in best:
            raise SystemExit("DejaVu Sans has no U+%04X for %r" % (target, ch))
        mapping[ord(ch)] = best[target]
    for table in font["cmap"].tables:
        table.cmap = dict(mapping)
    rename(font, "SRN")
    font.save(out)


def make_roveviz(src, out):
    font = keep_only(src, list(range(0x20, 0x7F)))
    rename(font, "ROVEViz")
    font.save(out)


def main():
    dejavu, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    make_srn(os.path.join(dejavu, "DejaVuSans.ttf"), os.path.join(outdir, "SRN.ttf"))
    make_roveviz(os.path.join(dejavu, "DejaVuSansMono-Bold.ttf"), os.path.join(outdir, "ROVEViz.ttf"))


if __name__ == "__main__":
    main()
