"""The title-bar button icons, drawn at 45 × 30 like the buttons that show them."""

GLYPHS = {
    "minimize": '<line x1="17.5" y1="15.5" x2="27.5" y2="15.5"/>',
    "maximize": '<rect x="17.5" y="10.5" width="10" height="10" rx="1"/>',
    "restore": '<rect x="17.5" y="12.5" width="8" height="8" rx="1"/>'
               '<path d="M19.5 12.5 V11.5 A1 1 0 0 1 20.5 10.5 H26.5 A1 1 0 0 1 27.5 11.5 V17.5 A1 1 0 0 1 26.5 18.5 H25.5"/>',
    "close": '<line x1="17.5" y1="10.5" x2="27.5" y2="20.5"/><line x1="27.5" y1="10.5" x2="17.5" y2="20.5"/>',
}

COLOURS = {"black": "#1F2030", "white": "#FFFFFF"}


def svg(glyph, colour):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="45" height="30" viewBox="0 0 45 30">\n'
            '  <g fill="none" stroke="%s" stroke-width="1" stroke-linecap="square">%s</g>\n'
            '</svg>\n') % (COLOURS[colour], GLYPHS[glyph])


def title_bar_icons():
    """Yields (resource path, SVG text)."""
    for glyph in ("minimize", "maximize", "restore", "close"):
        yield "images/button_%s_black.svg" % glyph, svg(glyph, "black")
    yield "images/button_close_white.svg", svg("close", "white")
