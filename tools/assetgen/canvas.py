"""Drawing helpers: shapes supersampled for smooth edges, text at the target size for crisp glyphs."""

from PIL import Image, ImageChops, ImageDraw, ImageFont

SUPERSAMPLE = 4


def hex_rgba(colour, alpha=255):
    """"#RRGGBB" or ("#RRGGBB", alpha) as an RGBA tuple."""
    if isinstance(colour, tuple):
        colour, alpha = colour
    colour = colour.lstrip("#")
    return tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4)) + (alpha,)


class Canvas:
    """A picture of a logical size drawn at a scale factor (1 or 2, or any factor for icons).

    Coordinates are logical pixels; shapes are drawn SUPERSAMPLE times larger and
    reduced at the end, text is drawn afterwards at the final resolution.
    """

    def __init__(self, width, height, scale):
        self.width, self.height, self.scale = width, height, scale
        self.factor = scale * SUPERSAMPLE
        self.big = Image.new("RGBA", (round(width * self.factor), round(height * self.factor)), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.big)
        self.texts = []
        self.clip = None

    def box(self, x0, y0, x1, y1):
        f = self.factor
        return [round(x0 * f), round(y0 * f), round(x1 * f) - 1, round(y1 * f) - 1]

    def rounded(self, x0, y0, x1, y1, radius, fill):
        self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * self.factor, fill=hex_rgba(fill))

    def framed(self, radius, border_colour, fill, border=1.0):
        """A rounded rectangle over the whole picture with a border of `border` logical pixels."""
        w, h = self.width, self.height
        if border_colour:
            self.rounded(0, 0, w, h, radius, border_colour)
            self.rounded(border, border, w - border, h - border, max(radius - border, 0), fill)
        else:
            self.rounded(0, 0, w, h, radius, fill)

    def ellipse(self, x0, y0, x1, y1, fill):
        self.draw.ellipse(self.box(x0, y0, x1, y1), fill=hex_rgba(fill))

    def polygon(self, points, fill):
        f = self.factor
        self.draw.polygon([(x * f, y * f) for x, y in points], fill=hex_rgba(fill))

    def line(self, points, colour, width):
        f = self.factor
        self.draw.line([(x * f, y * f) for x, y in points], fill=hex_rgba(colour), width=round(width * f), joint="curve")
        radius = width * f / 2
        for x, y in (points[0], points[-1]):
            self.draw.ellipse([x * f - radius, y * f - radius, x * f + radius, y * f + radius], fill=hex_rgba(colour))

    def vertical_gradient(self, top, bottom):
        """Fills the picture with a top-to-bottom gradient (to be masked by mask_rounded)."""
        h = self.big.height
        a, b = hex_rgba(top), hex_rgba(bottom)
        for y in range(h):
            t = y / max(h - 1, 1)
            self.draw.line([(0, y), (self.big.width, y)], fill=tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4)))

    def mask_rounded(self, radius):
        """Keeps only what lies inside a rounded rectangle over the whole picture."""
        self._clip(lambda draw, box: draw.rounded_rectangle(box, radius=radius * self.factor, fill=255))

    def clip_to_ellipse(self):
        """Keeps only what lies inside the ellipse that fills the picture."""
        self._clip(lambda draw, box: draw.ellipse(box, fill=255))

    def _clip(self, shape):
        mask = Image.new("L", self.big.size, 0)
        shape(ImageDraw.Draw(mask), [0, 0, self.big.width - 1, self.big.height - 1])
        self.big.putalpha(Image.composite(self.big.getchannel("A"), mask, mask))
        self.clip = mask

    def _reduce(self):
        """The supersampled picture at its final size.

        The smooth filter rings beyond a clipped edge and would leave faint pixels in the
        corners; the clip shape, reduced by plain averaging, cuts them off again.
        """
        size = (round(self.width * self.scale), round(self.height * self.scale))
        out = self.big.resize(size, Image.LANCZOS)
        if self.clip is not None:
            out.putalpha(ImageChops.darker(out.getchannel("A"), self.clip.resize(size, Image.BOX)))
        return out

    def text(self, text, font_path, size, colour, centre=None, left=None, baseline=None):
        """Queues a text; centred in the picture unless `left`/`baseline` are given (logical px)."""
        self.texts.append((text, font_path, size, colour, centre, left, baseline))

    def image(self):
        out = self._reduce()
        draw = ImageDraw.Draw(out)
        for text, font_path, size, colour, centre, left, baseline in self.texts:
            self._draw_text(draw, text, font_path, size, colour, centre, left, baseline)
        return out

    def _draw_text(self, draw, text, font_path, size, colour, centre, left, baseline):
        s = self.scale
        font = ImageFont.truetype(font_path, round(size * s))
        cx, cy = centre if centre else (self.width / 2, self.height / 2)
        # One reference string gives every label of a size the same baseline.
        top, bottom = font.getbbox("가나다한Ag", anchor="ls")[1::2]
        y = round(baseline * s) if baseline is not None else round(cy * s - (top + bottom) / 2)
        x = round(left * s) if left is not None else round(cx * s - font.getlength(text) / 2)
        draw.text((x, y), text, font=font, fill=hex_rgba(colour), anchor="ls")
