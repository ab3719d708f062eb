#!/usr/bin/python3
"""Makes the program's pictures, fonts and icons under resources/ and lists them in resources/assets.qrc.

Run from anywhere: tools/assetgen/assetgen.py [--skip-fonts]. Needs Debian's
python3-pil, python3-fonttools, fonts-noto-cjk and fonts-noto-cjk-extra
(scripts/install-deps.sh installs them). The output is committed; a build never runs this.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import appicon  # noqa: E402
import buttons  # noqa: E402
import pictures  # noqa: E402
import titlebar  # noqa: E402
import webfonts  # noqa: E402

RESOURCES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources"))
HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ICO_SIZES = (16, 24, 32, 48, 64, 128, 256)
ICON_NAME = "com.paxendo.stowline"  # the launcher's Icon= and the AppStream id


def at_scale(path, scale):
    """"images/a.png" at scale 2 is "images/a@2x.png" (Qt's name for a double-density picture)."""
    if scale == 1:
        return path
    stem, dot, suffix = path.rpartition(".")
    return "%s@%dx.%s" % (stem, scale, suffix)


class Output:
    """Writes files below resources/ and remembers those that go into the compiled tree."""

    def __init__(self, root):
        self.root = root
        self.compiled = []

    def path(self, relative):
        full = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        return full

    def png(self, relative, image, compiled=True):
        image.save(self.path(relative), optimize=True)
        if compiled:
            self.compiled.append(relative)

    def text(self, relative, text, compiled=True):
        with open(self.path(relative), "w", encoding="utf-8") as f:
            f.write(text)
        if compiled:
            self.compiled.append(relative)

    def other(self, relative):
        self.compiled.append(relative)
        return self.path(relative)

    def write_qrc(self, name):
        lines = ["<!DOCTYPE RCC>", "<!-- Made by tools/assetgen/assetgen.py; do not edit. -->",
                 '<RCC version="1.0">', '  <qresource prefix="/">']
        lines += ["    <file>%s</file>" % f for f in sorted(self.compiled)]
        lines += ["  </qresource>", "</RCC>", ""]
        with open(os.path.join(self.root, name), "w", encoding="utf-8") as f:
            f.write("\n".join(lines))


def font_paths(out):
    return {w: os.path.join(out.root, "fonts/fonts/NotoSansCJKkr-%s-web.ttf" % w) for w in webfonts.WEIGHTS}


def make_fonts(out):
    for relative in webfonts.make_fonts(out.root):
        out.compiled.append(relative)


def make_rasters(out, fonts):
    for relative, scale, image in list(buttons.button_pictures(fonts)) + list(pictures.small_pictures(fonts)):
        out.png(at_scale(relative, scale), image)
    for relative, svg in titlebar.title_bar_icons():
        out.text(relative, svg)
    for scale in (1, 2):
        pictures.save_gif(pictures.spinner_frames(16 * scale), out.other(at_scale("images/ajax-loader.gif", scale)))


def make_app_icon(out):
    out.text("icons/hicolor/scalable/apps/%s.svg" % ICON_NAME, appicon.svg(), compiled=False)
    for size in HICOLOR_SIZES:
        out.png("icons/hicolor/%dx%d/apps/%s.png" % (size, size, ICON_NAME), appicon.draw(size), compiled=False)
    largest = appicon.draw(256)
    largest.save(out.other("icon/project.ico"), sizes=[(s, s) for s in ICO_SIZES])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--skip-fonts", action="store_true", help="keep the committed fonts (they take half a minute)")
    args = parser.parse_args()
    out = Output(RESOURCES)
    if args.skip_fonts:
        out.compiled += ["fonts/fonts/NotoSansCJKkr-%s-web.ttf" % w for w in webfonts.WEIGHTS]
    else:
        make_fonts(out)
    make_rasters(out, font_paths(out))
    make_app_icon(out)
    out.write_qrc("assets.qrc")
    print("assetgen: %d compiled resources written below %s" % (len(out.compiled), RESOURCES))


if __name__ == "__main__":
    main()
