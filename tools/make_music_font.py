#!/usr/bin/env python3
"""Builds the score window's music font "sorvalinte" from Debian's free fonts.

    make_music_font.py --euterpe Euterpe.ttf --sans DejaVuSans.ttf \
        --serif-bold DejaVuSerif-Bold.ttf --output sorvalinte.ttf

Vertical design, in font units (2048 to the em): y = 0 is the middle of the
line box, which is symmetric about it, so a symbol drawn at a point has its
centre half the text height below that point. A note's head, a rest's staff
middle, a dynamic letter's x-height and a hairpin are centred on y = 0; the
marks that go with a note drawn at the same point sit where they belong
around its head: the dot to the right, staccato, tenuto and marcato under
the head, tuplet numbers, fermata and pause over the stem, the upper number
of a time signature over y = 0 and the lower one under it.
"""

import argparse
import math
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampSinceEpoch
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

UNITS_PER_EM = 2048
# Both sources draw at 2048 units to the em; Euterpe's staff space is 409.6.
STAFF_SPACE = 409.6
HEAD_CENTRE = 222  # Euterpe's note heads stand on y = 0 and are 444 high
STAFF_MIDDLE = 819  # Euterpe's rests and time marks stand on a staff at y = 0
HEAD_X_CENTRE = 493  # the middle of the filled head, which stems up start from
NOTE_ADVANCE = 985

SIGNATURE_SCALE = 0.54  # a digit fills two staff spaces
SIGNATURE_GAP = 20  # between each number and the middle line
TUPLET_SCALE = 0.3
TUPLET_BOTTOM = 1480  # just over the quarter note's stem
FERMATA_BOTTOM = 1480
ARTICULATION_MIDDLE = -430  # under the head, clear of it

# Code points: the score window writes these characters.
NOTES = "PQRSTUV"  # whole .. sixty-fourth
RESTS = "WXYZ[\\]"
TUPLETS = {"w": 3, "y": 5, "{": 7, "}": 9}
UPPER_DIGITS = "`abcdefghi"  # 0..9
LOWER_BASE = 106  # the lower number n is chr(106 + n) where that is free

EUTERPE_NOTES = ["u1D15D", "u1D15E", "u1D15F", "u1D160", "u1D161", "u1D162", "u1D163"]
EUTERPE_RESTS = ["u1D13B", "u1D13C", "u1D13D", "u1D13E", "u1D13F", "u1D140", "u1D141"]
DIGIT_NAMES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


class Glyphs:
    """The glyphs being built, in order, with their advances and characters."""

    def __init__(self):
        self.order = []
        self.outlines = {}
        self.advances = {}
        self.cmap = {}

    def add(self, name, glyph, advance, chars=""):
        if name in self.outlines:
            raise SystemExit("make_music_font: two glyphs named " + name)
        for char in chars:
            if ord(char) in self.cmap:
                raise SystemExit("make_music_font: %r given to two glyphs" % char)
        self.order.append(name)
        self.outlines[name] = glyph
        self.advances[name] = int(round(advance))
        for char in chars:
            self.cmap[ord(char)] = name


def copied(source, name, dx=0.0, dy=0.0, scale=1.0):
    """A source glyph's outline, decomposed and moved: our own simple glyph."""
    pen = TTGlyphPen(None)
    source[name].draw(TransformPen(pen, (scale, 0, 0, scale, dx, dy)))
    return pen.glyph()


def composite(glyphs, parts):
    """A glyph that reuses others by (name, dx, dy, scale) components."""
    pen = TTGlyphPen(glyphs.outlines)
    for name, dx, dy, scale in parts:
        pen.addComponent(name, (scale, 0, 0, scale, int(round(dx)), int(round(dy))))
    return pen.glyph()


def notdef_outline():
    """An empty box: TrueType's clockwise outer contour, counter-clockwise hole."""
    pen = TTGlyphPen(None)
    for x0, y0, x1, y1, clockwise in ((100, -700, 900, 700, True), (180, -620, 820, 620, False)):
        points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        if not clockwise:
            points.reverse()
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def bounds(source, name):
    pen = BoundsPen(source)
    source[name].draw(pen)
    return pen.bounds


def build(euterpe_path, sans_path, serif_bold_path):
    euterpe = TTFont(euterpe_path).getGlyphSet()
    sans_font = TTFont(sans_path)
    serif_font = TTFont(serif_bold_path)
    for font in (sans_font, serif_font, TTFont(euterpe_path)):
        if font["head"].unitsPerEm != UNITS_PER_EM:
            raise SystemExit("make_music_font: a source font is not drawn at 2048 units to the em")
    sans = sans_font.getGlyphSet()
    serif = serif_font.getGlyphSet()
    glyphs = Glyphs()

    glyphs.add(".notdef", notdef_outline(), 1000)
    glyphs.add("space", TTGlyphPen(None).glyph(), 512, " ")

    # Notes and rests, each family on its own reference line.
    for char, name in zip(NOTES, EUTERPE_NOTES):
        glyphs.add("note." + name, copied(euterpe, name, dy=-HEAD_CENTRE), euterpe[name].width, char)
    for char, name in zip(RESTS, EUTERPE_RESTS):
        glyphs.add("rest." + name, copied(euterpe, name, dy=-STAFF_MIDDLE), euterpe[name].width, char)
    glyphs.add("breve", copied(euterpe, "u1D15C", dy=-HEAD_CENTRE), euterpe["u1D15C"].width, "H")

    # Euterpe's dot combines with the glyph before it; ours has its own width.
    x0, y0, x1, y1 = bounds(euterpe, "u1D16D")
    dot_dx = 120 - x0
    dot_dy = -(y0 + y1) / 2
    glyphs.add("augmentation_dot", copied(euterpe, "u1D16D", dx=dot_dx, dy=dot_dy), 120 + (x1 - x0) + 120, "^")

    # Articulations centred on the head of a note drawn at the same point.
    def under_head(char, glyph_name, source_name):
        x0, y0, x1, y1 = bounds(euterpe, source_name)
        dx = HEAD_X_CENTRE - (x0 + x1) / 2
        dy = ARTICULATION_MIDDLE - (y0 + y1) / 2
        glyphs.add(glyph_name, copied(euterpe, source_name, dx=dx, dy=dy), NOTE_ADVANCE, char)

    under_head("E", "staccato", "u1D17C")
    under_head("F", "tenuto", "u1D17D")
    x0, y0, x1, y1 = bounds(euterpe, "u1D17F")
    # Euterpe's combining marcato is already the wedge that goes under a note.
    glyphs.add("marcato",
               copied(euterpe, "u1D17F", dx=HEAD_X_CENTRE - (x0 + x1) / 2, dy=-HEAD_CENTRE - 110 - y1),
               NOTE_ADVANCE, "D")
    x0, y0, x1, y1 = bounds(euterpe, "u1D110")
    glyphs.add("fermata", copied(euterpe, "u1D110", dx=HEAD_X_CENTRE - (x0 + x1) / 2, dy=FERMATA_BOTTOM - y0),
               NOTE_ADVANCE, "I")
    # The pause: a breath mark after the note, over the staff's top line.
    x0, y0, x1, y1 = bounds(euterpe, "u1D112")
    glyphs.add("pause", copied(euterpe, "u1D112", dx=NOTE_ADVANCE - 60 - x0, dy=2 * STAFF_SPACE + 100 - y0),
               NOTE_ADVANCE + (x1 - x0), "G")

    # Dynamics share one baseline, their x-height centred.
    x_height_middle = 452
    for char, name in (">", "u1D18F"), ("?", "u1D191"), ("@", "u1D190"):
        glyphs.add("dynamic." + name, copied(euterpe, name, dy=-x_height_middle), euterpe[name].width, char)
    for char, name in ("B", "u1D192"), ("A", "u1D193"):
        x0, y0, x1, y1 = bounds(euterpe, name)
        glyphs.add("hairpin." + name, copied(euterpe, name, dy=-(y0 + y1) / 2), euterpe[name].width, char)
    pedal_middle = 800  # both marks on the same baseline
    for char, name in ("<", "u1D1AE"), ("=", "u1D1AF"):
        glyphs.add("pedal." + name, copied(euterpe, name, dy=-pedal_middle), euterpe[name].width, char)
    for char, name in (";", "u1D134"), (":", "u1D135"):
        glyphs.add("time." + name, copied(euterpe, name, dy=-STAFF_MIDDLE), euterpe[name].width, char)

    # Ordinary digits, centred like everything else.
    digit_top = bounds(sans, "zero")[3]
    for digit, name in enumerate(DIGIT_NAMES):
        glyphs.add(name, copied(sans, name, dy=-digit_top / 2), sans[name].width, str(digit))

    # The bold digits that time signatures and tuplets are made from, kept
    # at full size on the baseline and placed by components.
    for name in DIGIT_NAMES:
        glyphs.add("bold." + name, copied(serif, name), serif[name].width)
    bold_width = serif["zero"].width
    bold_top = max(bounds(serif, name)[3] for name in DIGIT_NAMES)

    signature_width = bold_width * SIGNATURE_SCALE
    upper_dy = SIGNATURE_GAP
    lower_dy = -SIGNATURE_GAP - bold_top * SIGNATURE_SCALE
    for digit, char in enumerate(UPPER_DIGITS):
        glyphs.add("upper." + DIGIT_NAMES[digit],
                   composite(glyphs, [("bold." + DIGIT_NAMES[digit], 0, upper_dy, SIGNATURE_SCALE)]),
                   signature_width, char)
    for number in range(1, 17):
        char = chr(LOWER_BASE + number)
        if char in "tuwy{}":
            continue  # tuplet marks
        digits = str(number)
        parts = [("bold." + DIGIT_NAMES[int(d)], i * signature_width, lower_dy, SIGNATURE_SCALE)
                 for i, d in enumerate(digits)]
        glyphs.add("lower.%d" % number, composite(glyphs, parts), signature_width * len(digits), char)

    # Tuplet numbers over the head; "u" then "t" make 10 around the same middle.
    tuplet_width = bold_width * TUPLET_SCALE
    for char, number in TUPLETS.items():
        glyphs.add("tuplet.%d" % number,
                   composite(glyphs, [("bold." + DIGIT_NAMES[number], HEAD_X_CENTRE - tuplet_width / 2, TUPLET_BOTTOM,
                               TUPLET_SCALE)]),
                   NOTE_ADVANCE, char)
    glyphs.add("tuplet.10.one",
               composite(glyphs, [("bold.one", HEAD_X_CENTRE - tuplet_width, TUPLET_BOTTOM, TUPLET_SCALE)]),
               HEAD_X_CENTRE, "u")
    glyphs.add("tuplet.10.zero", composite(glyphs, [("bold.zero", 0, TUPLET_BOTTOM, TUPLET_SCALE)]),
               NOTE_ADVANCE - HEAD_X_CENTRE, "t")
    return glyphs


def extent(glyphs):
    """How far above or below y = 0 any glyph's ink reaches."""
    from fontTools.ttLib.tables._g_l_y_f import table__g_l_y_f

    glyf = table__g_l_y_f()
    glyf.glyphs = glyphs.outlines
    glyf.glyphOrder = glyphs.order
    reach = 0
    for name in glyphs.order:
        glyph = glyphs.outlines[name]
        glyph.recalcBounds(glyf)
        if glyph.numberOfContours:
            reach = max(reach, glyph.yMax, -glyph.yMin)
    return reach


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--euterpe", default="/usr/share/fonts/truetype/euterpe/Euterpe.ttf")
    parser.add_argument("--sans", default="/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    parser.add_argument("--serif-bold", default="/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    glyphs = build(args.euterpe, args.sans, args.serif_bold)
    # The same above and below the middle, with room for antialiasing.
    half = int(math.ceil((extent(glyphs) + 40) / 64.0) * 64)

    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder(glyphs.order)
    builder.setupCharacterMap(glyphs.cmap)
    builder.setupGlyf(glyphs.outlines)
    metrics = {}
    for name in glyphs.order:
        glyph = builder.font["glyf"][name]
        metrics[name] = (glyphs.advances[name], glyph.xMin if glyph.numberOfContours else 0)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=half, descent=-half, lineGap=0)
    builder.setupNameTable({
        "copyright": "Music symbols: Copyright (c) 2008, Ben Laenen, with Reserved Font Name Euterpe. "
                     "Digits: Copyright (c) 2003 by Bitstream, Inc. (Bitstream Vera); DejaVu changes are in "
                     "the public domain.",
        "familyName": "sorvalinte",
        "styleName": "Regular",
        "uniqueFontIdentifier": "sorvalinte Regular",
        "fullName": "sorvalinte",
        "psName": "sorvalinte",
        "version": "Version 1.000",
        "licenseDescription": "This Font Software is licensed under the SIL Open Font License, Version 1.1; "
                              "its digits come from DejaVu fonts under the Bitstream Vera licence. "
                              "See the licence files shipped beside it.",
        "licenseInfoURL": "https://openfontlicense.org",
    })
    builder.setupOS2(
        version=4,
        sTypoAscender=half, sTypoDescender=-half, sTypoLineGap=0,
        usWinAscent=half, usWinDescent=half,
        fsSelection=(1 << 6) | (1 << 7),  # regular; use the typographic metrics
        achVendID="SORV",
        ulCodePageRange1=1,  # Latin 1: the characters it is written with
    )
    builder.font["OS/2"].recalcUnicodeRanges(builder.font)
    builder.setupPost()
    builder.setupMaxp()
    # The same bytes from the same sources: no build time inside.
    builder.font["head"].created = builder.font["head"].modified = timestampSinceEpoch(1262304000)  # 2010-01-01
    builder.font.recalcTimestamp = False
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    temporary = args.output + ".part"
    builder.save(temporary)
    os.replace(temporary, args.output)


if __name__ == "__main__":
    main()
