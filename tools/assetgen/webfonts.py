"""The three embedded web fonts: Korean subsets of Noto Sans CJK KR.

Each subset keeps Hangul (syllables and jamo), ASCII, Latin-1 and the
punctuation the program's texts use, and is renamed to the one family
"WebSubsetFont". Each face keeps its own style name (Medium, Regular, Bold)
and weight class: Qt's font database on Linux merges faces of one family that
share a style name, so three faces all named "Regular" would leave only the
last one loaded (Bold) for every text.
"""

import os

from fontTools import subset
from fontTools.ttLib import TTFont

NOTO_DIR = "/usr/share/fonts/opentype/noto"
KOREAN_FACE_INDEX = 1  # JP, KR, SC, TC, HK, then the mono faces
FAMILY = "WebSubsetFont"
WEIGHTS = ("Medium", "Regular", "Bold")

UNICODE_RANGES = (
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x00FF),  # Latin-1: ×, ÷, ·, ©
    (0x1100, 0x11FF),  # Hangul jamo
    (0x2010, 0x2027),  # dashes, quotes, bullets, ellipsis
    (0x2030, 0x203B),  # per mille, angle quotes, reference mark
    (0x2190, 0x2193),  # arrows
    (0x2212, 0x2212),  # minus
    (0x2264, 0x2265),  # less/greater or equal
    (0x2713, 0x2713),  # check mark
    (0x3000, 0x303F),  # CJK punctuation and brackets
    (0x3131, 0x318E),  # Hangul compatibility jamo
    (0xA960, 0xA97F),  # Hangul jamo extended A
    (0xAC00, 0xD7A3),  # Hangul syllables
    (0xD7B0, 0xD7FF),  # Hangul jamo extended B
    (0xFF01, 0xFF5E),  # full-width forms
)


def codepoints():
    for first, last in UNICODE_RANGES:
        yield from range(first, last + 1)


def subset_face(weight, out_path):
    source = os.path.join(NOTO_DIR, "NotoSansCJK-%s.ttc" % weight)
    options = subset.Options()
    options.font_number = KOREAN_FACE_INDEX
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = True
    options.desubroutinize = False
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=list(codepoints()))
    subsetter.subset(font)
    rename(font, weight)
    font.recalcTimestamp = False  # the same sources give the same bytes
    font.save(out_path)
    font.close()


def rename(font, weight):
    """Family "WebSubsetFont", the weight as style; full and PostScript names unique per weight."""
    name = font["name"]
    postscript = "%s-%s" % (FAMILY, weight)
    name.names = [n for n in name.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17)]
    for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
        name.setName(FAMILY, 1, platform, encoding, language)
        name.setName(weight, 2, platform, encoding, language)
        name.setName("%s;%s" % (postscript, font["head"].fontRevision), 3, platform, encoding, language)
        name.setName("%s %s" % (FAMILY, weight), 4, platform, encoding, language)
        name.setName(postscript, 6, platform, encoding, language)
    os2 = font["OS/2"]
    bold, regular = 1 << 5, 1 << 6
    os2.fsSelection = (os2.fsSelection & ~(bold | regular | 1)) | {"Bold": bold, "Regular": regular}.get(weight, 0)
    font["head"].macStyle = 1 if weight == "Bold" else 0
    cff = font["CFF "].cff
    cff.fontNames = [postscript]
    top = cff.topDictIndex[0]
    top.FamilyName = FAMILY
    top.FullName = "%s %s" % (FAMILY, weight)


def make_fonts(resources_dir):
    out_dir = os.path.join(resources_dir, "fonts", "fonts")
    os.makedirs(out_dir, exist_ok=True)
    made = []
    for weight in WEIGHTS:
        rel = "fonts/fonts/NotoSansCJKkr-%s-web.ttf" % weight
        subset_face(weight, os.path.join(resources_dir, rel))
        made.append(rel)
    return made


def check_font(path):
    font = TTFont(path)
    cmap = font.getBestCmap()
    missing = [cp for cp in codepoints() if cp not in cmap and 0xAC00 <= cp <= 0xD7A3]
    return font["name"].getDebugName(1), len(cmap), missing
