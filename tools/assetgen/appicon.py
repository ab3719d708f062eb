"""The application icon: an upload arrow over a tray on a rounded blue-to-lilac square.

One geometry (on a 256-unit grid) feeds both the SVG and the raster sizes, so
the hicolor PNGs, "icon/project.ico" and the logos show the same mark.
"""

import palette as p
from canvas import Canvas

GRID = 256
CORNER = 56
ARROW = [(128, 50), (196, 118), (154, 118), (154, 170), (102, 170), (102, 118), (60, 118)]
TRAY = [(62, 164), (62, 206), (194, 206), (194, 164)]
TRAY_WIDTH = 22
TOP, BOTTOM = p.BLUE, p.LILAC


def svg():
    arrow = " ".join("%d,%d" % xy for xy in ARROW)
    tray = " ".join("%d,%d" % xy for xy in TRAY)
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="{g}" height="{g}" viewBox="0 0 {g} {g}">\n'
        '  <defs>\n'
        '    <linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">\n'
        '      <stop offset="0" stop-color="{top}"/>\n'
        '      <stop offset="1" stop-color="{bottom}"/>\n'
        '    </linearGradient>\n'
        '  </defs>\n'
        '  <rect width="{g}" height="{g}" rx="{r}" fill="url(#bg)"/>\n'
        '  <polygon points="{arrow}" fill="#FFFFFF"/>\n'
        '  <polyline points="{tray}" fill="none" stroke="#FFFFFF" stroke-width="{w}"'
        ' stroke-linecap="round" stroke-linejoin="round"/>\n'
        '</svg>\n'
    ).format(g=GRID, r=CORNER, top=TOP, bottom=BOTTOM, arrow=arrow, tray=tray, w=TRAY_WIDTH)


def draw(size):
    """The icon at `size` × `size` pixels."""
    canvas = Canvas(GRID, GRID, size / GRID)
    canvas.vertical_gradient(TOP, BOTTOM)
    canvas.mask_rounded(CORNER)
    canvas.polygon(ARROW, p.WHITE)
    for a, b in zip(TRAY, TRAY[1:]):
        canvas.line([a, b], p.WHITE, TRAY_WIDTH)
    return canvas.image()
