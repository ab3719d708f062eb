"""The small pictures of the forms: check boxes, arrows, spin buttons, list icons, logos, the busy animation."""

import math

import appicon
import palette as p
from canvas import Canvas
from PIL import Image


def checkbox(scale, checked, disabled=False):
    c = Canvas(14, 14, scale)
    if checked:
        c.rounded(0, 0, 14, 14, 3, p.BLUE_DISABLED if disabled else p.BLUE)
        c.line([(3.6, 7.2), (6.0, 9.6), (10.6, 4.6)], p.WHITE, 1.8)
    elif disabled:
        c.framed(3, p.DISABLED_LINE, p.DISABLED_FILL)
    else:
        c.framed(3, p.LINE_STRONG, p.WHITE)
    return c.image()


def login_checkbox(scale):
    """The unchecked box of the login page: an outline on the dark gradient."""
    c = Canvas(14, 14, scale)
    c.framed(3, "#8989A5", ("#FFFFFF", 16))
    return c.image()


def chevron(size, arrow_width, colour, scale):
    c = Canvas(size, size, scale)
    half, cx, cy = arrow_width / 2, size / 2, size / 2
    c.line([(cx - half, cy - half / 2), (cx, cy + half / 2), (cx + half, cy - half / 2)], colour, 1.5)
    return c.image()


def spin_sign(plus, state, scale):
    background, colour = {"normal": (p.WHITE, p.NAVY), "hover": (p.LILAC_TINT, p.BLUE),
                          "pressed": (p.MIST, p.BLUE), "disabled": (p.DISABLED_FILL, p.MUTED)}[state]
    c = Canvas(28, 28, scale)
    c.rounded(0, 0, 28, 28, 0, background)
    c.line([(9.5, 14), (18.5, 14)], colour, 1.6)
    if plus:
        c.line([(14, 9.5), (14, 18.5)], colour, 1.6)
    return c.image()


def colour_none(scale):
    c = Canvas(16, 16, scale)
    c.framed(2, p.LINE, p.WHITE)
    c.line([(3.5, 12.5), (12.5, 3.5)], p.DANGER, 1.4)
    return c.image()


def delete_mark(colour, scale):
    c = Canvas(14, 14, scale)
    c.ellipse(0, 0, 14, 14, colour)
    c.line([(4.6, 4.6), (9.4, 9.4)], p.WHITE, 1.5)
    c.line([(9.4, 4.6), (4.6, 9.4)], p.WHITE, 1.5)
    return c.image()


def user_icon(scale):
    """A head and shoulders inside a light disc; the shoulders are cut by the disc."""
    c = Canvas(24, 24, scale)
    c.ellipse(0, 0, 24, 24, p.MIST)
    c.ellipse(8, 5, 16, 13, p.NAVY)
    c.ellipse(4.5, 14.2, 19.5, 26, p.NAVY)
    c.clip_to_ellipse()
    return c.image()


def adult_icon(font_paths, scale):
    c = Canvas(19, 19, scale)
    c.ellipse(0, 0, 19, 19, p.DANGER)
    c.text("19", font_paths["Bold"], 9, p.WHITE)
    return c.image()


def paste_icon(image, size, x, y, scale):
    icon = appicon.draw(round(size * scale))
    image.alpha_composite(icon, (round(x * scale), round(y * scale)))


def logo(font_paths, scale):
    """The side-menu logo on the dark strip (#282844): the mark and the word mark."""
    c = Canvas(176, 44, scale)
    c.text("Paxendo", font_paths["Bold"], 24, p.WHITE, left=50, baseline=28)
    c.text("UPLOADER", font_paths["Medium"], 9, p.LILAC, left=51, baseline=40)
    image = c.image()
    paste_icon(image, 40, 0, 2, scale)
    return image


def login_logo(font_paths, scale):
    """The login page's logo on the navy gradient."""
    c = Canvas(300, 84, scale)
    c.text("Paxendo", font_paths["Bold"], 44, p.WHITE, left=92, baseline=50)
    c.text("Razev Uploader", font_paths["Medium"], 16, "#B9B6FF", left=94, baseline=76)
    image = c.image()
    paste_icon(image, 76, 0, 4, scale)
    return image


def spinner_frames(size):
    """Frames of the busy animation: eight dots, the bright one going round."""
    frames = []
    for step in range(8):
        c = Canvas(16, 16, size / 16)
        for dot in range(8):
            age = (step - dot) % 8
            angle = dot * math.pi / 4 - math.pi / 2
            x, y = 8 + 5.6 * math.cos(angle), 8 + 5.6 * math.sin(angle)
            r = 1.9 - age * 0.12
            alpha = max(255 - age * 30, 40)
            c.ellipse(x - r, y - r, x + r, y + r, (p.BLUE, alpha))
        frames.append(c.image())
    return frames


def save_gif(frames, path):
    """GIF has one-bit transparency: edges are blended on white, the rest is the transparent index."""
    converted = []
    for frame in frames:
        matte = Image.new("RGBA", frame.size, (255, 255, 255, 255))
        matte.alpha_composite(frame)
        rgb = matte.convert("RGB").quantize(colors=255, method=Image.MEDIANCUT)
        mask = frame.getchannel("A").point(lambda a: 255 if a < 24 else 0)
        rgb.paste(255, mask=mask)
        converted.append(rgb)
    converted[0].save(path, save_all=True, append_images=converted[1:], duration=90, loop=0,
                      transparency=255, disposal=2, optimize=False)


def small_pictures(font_paths):
    """Yields (resource path, scale, image) of every small picture."""
    for scale in (1, 2):
        yield "images/checkbox.png", scale, checkbox(scale, False)
        yield "images/checkbox_on.png", scale, checkbox(scale, True)
        yield "images/btn_selectbox.png", scale, chevron(28, 8, p.GREY, scale)
        yield "images/checkbox_login.png", scale, login_checkbox(scale)
        yield "images/btn_login_selectbox.png", scale, chevron(28, 10, "#C9C8E0", scale)
        yield "images/btn_list_chevronDown.png", scale, chevron(14, 7, p.GREY, scale)
        yield "images/btn_item_colorNone.png", scale, colour_none(scale)
        yield "images/btn_delete.png", scale, delete_mark(p.LINE_STRONG, scale)
        yield "images/hover/btn_delete.png", scale, delete_mark(p.DANGER, scale)
        # The same marks while their control is disabled: lighter, with less contrast.
        yield "images/disabled/checkbox.png", scale, checkbox(scale, False, disabled=True)
        yield "images/disabled/checkbox_on.png", scale, checkbox(scale, True, disabled=True)
        yield "images/disabled/btn_selectbox.png", scale, chevron(28, 8, p.MUTED, scale)
        yield "images/disabled/btn_list_chevronDown.png", scale, chevron(14, 7, p.MUTED, scale)
        yield "images/disabled/btn_delete.png", scale, delete_mark(p.DISABLED_LINE, scale)
        yield "images/icon_user.png", scale, user_icon(scale)
        yield "images/icon_adult.png", scale, adult_icon(font_paths, scale)
        yield "images/logo.png", scale, logo(font_paths, scale)
        yield "images/login_logo.png", scale, login_logo(font_paths, scale)
        for state, folder in (("normal", "images"), ("hover", "images/hover"),
                              ("pressed", "images/pressed"), ("disabled", "images/disabled")):
            yield folder + "/btn_minus.png", scale, spin_sign(False, state, scale)
            yield folder + "/btn_plus.png", scale, spin_sign(True, state, scale)
