#!/usr/bin/python3
"""Renders every picture the editor draws into resources/images/ and writes manifest.tsv.

Run by hand after changing a picture; the PNG files and the manifest are committed, the
build only embeds them. Output is deterministic: every random pattern has a fixed seed.

    /usr/bin/python3 tools/imagegen/imagegen.py            # writes resources/images/
    /usr/bin/python3 tools/imagegen/imagegen.py --sheet /tmp/sheet.png
"""

import argparse
import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont, ImageOps

SS = 4  # shapes are drawn this many times larger and box-filtered down, for clean edges

FONT_DIR = "/usr/share/fonts/truetype/liberation2"
REGULAR = os.path.join(FONT_DIR, "LiberationSans-Regular.ttf")
BOLD = os.path.join(FONT_DIR, "LiberationSans-Bold.ttf")

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "images"))

CYAN = (63, 208, 224, 255)
AMBER_YELLOW = (242, 196, 40, 255)
WHITE = (255, 255, 255, 255)


# --------------------------------------------------------------------------------------
# Drawing helpers
# --------------------------------------------------------------------------------------

def rgba(c, alpha=None):
    if len(c) == 3:
        c = (c[0], c[1], c[2], 255)
    if alpha is not None:
        c = (c[0], c[1], c[2], alpha)
    return tuple(int(round(v)) for v in c)


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c0, c1, t):
    c0, c1 = rgba(c0), rgba(c1)
    return tuple(int(round(lerp(c0[i], c1[i], t))) for i in range(4))


def hexc(value, alpha=255):
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255, alpha)


class Canvas:
    """A transparent RGBA surface in picture coordinates, stored SS times larger."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), rgba(fill))

    def layer(self):
        return Image.new("RGBA", self.img.size, (0, 0, 0, 0))

    def mask(self):
        return Image.new("L", self.img.size, 0)

    def over(self, layer):
        self.img.alpha_composite(layer)

    def result(self):
        small = self.img.convert("RGBa").resize((self.w, self.h), Image.BOX)
        return small.convert("RGBA")


def box(x0, y0, x1, y1):
    """Picture-space rectangle [x0, x1) x [y0, y1) as an inclusive supersampled box."""
    return [round(x0 * SS), round(y0 * SS), round(x1 * SS) - 1, round(y1 * SS) - 1]


def circle_box(cx, cy, r):
    return box(cx - r, cy - r, cx + r, cy + r)


def pts(points):
    return [(x * SS, y * SS) for x, y in points]


def polar(cx, cy, r, degrees):
    """Point at `degrees` clockwise from straight up."""
    a = math.radians(degrees)
    return (cx + r * math.sin(a), cy - r * math.cos(a))


def blurred(layer, radius):
    return layer.filter(ImageFilter.GaussianBlur(radius * SS))


def rounded_mask(canvas, x0, y0, x1, y1, r):
    m = canvas.mask()
    ImageDraw.Draw(m).rounded_rectangle(box(x0, y0, x1, y1), radius=r * SS, fill=255)
    return m


def ellipse_mask(canvas, x0, y0, x1, y1):
    m = canvas.mask()
    ImageDraw.Draw(m).ellipse(box(x0, y0, x1, y1), fill=255)
    return m


def gradient_stops(stops, t):
    """Colour at t (0..1) along [(t, colour), ...] sorted by t."""
    if t <= stops[0][0]:
        return rgba(stops[0][1])
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0) if t1 > t0 else 0.0)
    return rgba(stops[-1][1])


def vertical_gradient(canvas, y0, y1, stops):
    """A full-canvas layer whose rows from y0 to y1 run through the colour stops."""
    layer = canvas.layer()
    d = ImageDraw.Draw(layer)
    top, bottom = round(y0 * SS), round(y1 * SS)
    span = max(1, bottom - top - 1)
    for row in range(top, bottom):
        d.line([(0, row), (layer.width, row)], fill=gradient_stops(stops, (row - top) / span))
    return layer


def horizontal_gradient(canvas, x0, x1, stops):
    layer = canvas.layer()
    d = ImageDraw.Draw(layer)
    left, right = round(x0 * SS), round(x1 * SS)
    span = max(1, right - left - 1)
    for col in range(left, right):
        d.line([(col, 0), (col, layer.height)], fill=gradient_stops(stops, (col - left) / span))
    return layer


def masked(layer, mask):
    """The layer with its alpha limited to the mask."""
    out = layer.copy()
    out.putalpha(ImageChops.multiply(layer.getchannel("A"), mask))
    return out


def fill_masked(canvas, layer, mask):
    canvas.over(masked(layer, mask))


def solid(canvas, colour):
    return Image.new("RGBA", canvas.img.size, rgba(colour))


def radial_fill(canvas, cx, cy, r, fx, fy, inner, outer):
    """Fills the circle (cx, cy, r) with a gradient centred on the focus (fx, fy)."""
    layer = canvas.layer()
    px = layer.load()
    reach = r + math.hypot(fx - cx, fy - cy)
    lo_x, hi_x = int((cx - r) * SS), int(math.ceil((cx + r) * SS))
    lo_y, hi_y = int((cy - r) * SS), int(math.ceil((cy + r) * SS))
    for y in range(max(0, lo_y), min(layer.height, hi_y)):
        py = (y + 0.5) / SS
        for x in range(max(0, lo_x), min(layer.width, hi_x)):
            qx = (x + 0.5) / SS
            if math.hypot(qx - cx, py - cy) <= r:
                t = min(1.0, math.hypot(qx - fx, py - fy) / reach)
                px[x, y] = mix(inner, outer, t)
    canvas.over(layer)


def stroke_line(canvas, p0, p1, colour, width):
    layer = canvas.layer()
    d = ImageDraw.Draw(layer)
    d.line(pts([p0, p1]), fill=rgba(colour), width=max(1, round(width * SS)))
    for p in (p0, p1):  # round caps
        d.ellipse(circle_box(p[0], p[1], width / 2), fill=rgba(colour))
    canvas.over(layer)


def font(path, size):
    return ImageFont.truetype(path, max(1, round(size * SS)))


def text_width(text, fnt, tracking=0.0):
    total = 0.0
    for i, ch in enumerate(text):
        total += fnt.getlength(ch) / SS
        if i < len(text) - 1:
            total += tracking
    return total


def text_mask(canvas, text, fnt, x, baseline, tracking=0.0):
    """Mask of the text with its left end at x and its baseline at `baseline`."""
    m = canvas.mask()
    d = ImageDraw.Draw(m)
    pen = x
    for ch in text:
        d.text((pen * SS, baseline * SS), ch, font=fnt, fill=255, anchor="ls")
        pen += fnt.getlength(ch) / SS + tracking
    return m


def ink_bounds(mask):
    """Picture-space bounds (x0, y0, x1, y1) of the inked part of a mask."""
    b = mask.getbbox()
    return (b[0] / SS, b[1] / SS, b[2] / SS, b[3] / SS)


def centred_text_mask(canvas, text, fnt, cx, cy, tracking=0.0):
    """Mask of the text whose ink is centred on (cx, cy)."""
    probe = text_mask(canvas, text, fnt, 0, canvas.h, tracking)
    x0, y0, x1, y1 = ink_bounds(probe)
    dx = cx - (x0 + x1) / 2
    dy = cy - (y0 + y1) / 2
    return text_mask(canvas, text, fnt, dx, canvas.h + dy, tracking)


def shift_mask(mask, dx, dy):
    return ImageChops.offset(mask, round(dx * SS), round(dy * SS))


def soft_shadow(canvas, mask, dx, dy, radius, alpha):
    shadow = solid(canvas, (0, 0, 0, alpha))
    canvas.over(blurred(masked(shadow, shift_mask(mask, dx, dy)), radius))


def add_noise(img, rng, amount, region=None):
    """Adds grey noise of +-amount to the RGB of every opaque pixel (final resolution)."""
    px = img.load()
    x0, y0, x1, y1 = region or (0, 0, img.width, img.height)
    for y in range(y0, y1):
        for x in range(x0, x1):
            r, g, b, a = px[x, y]
            n = rng.randint(-amount, amount)
            px[x, y] = (clamp8(r + n), clamp8(g + n), clamp8(b + n), a)


def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else v


def bevel_lines(img, light, dark):
    """One-pixel light top/left and dark bottom/right edges on a final-resolution image."""
    d = ImageDraw.Draw(img)
    w, h = img.size
    d.line([(0, h - 1), (w - 1, h - 1)], fill=rgba(dark))
    d.line([(w - 1, 0), (w - 1, h - 1)], fill=rgba(dark))
    d.line([(0, 0), (w - 1, 0)], fill=rgba(light))
    d.line([(0, 0), (0, h - 1)], fill=rgba(light))


# --------------------------------------------------------------------------------------
# Control kit: check boxes, LED, switch, value menu
# --------------------------------------------------------------------------------------

def check_small(ticked):
    c = Canvas(15, 11)
    face = vertical_gradient(c, 0, 11, [(0, hexc(0x121416)), (1, hexc(0x2a2e31))])
    fill_masked(c, solid(c, hexc(0x8a9095)), rounded_mask(c, 0, 0, 15, 11, 2.5))
    fill_masked(c, face, rounded_mask(c, 1, 1, 14, 10, 1.8))
    if ticked:
        tick = c.layer()
        ImageDraw.Draw(tick).line(pts([(3.6, 5.4), (6.4, 8.2), (11.6, 2.6)]), fill=rgba(CYAN),
                                  width=round(1.9 * SS), joint="curve")
        c.over(tick)
    return c.result()


def check_box(state):
    """Tick box 20x11: 'off' grey, 'on' lit red, 'pressed' dark red and pushed in."""
    c = Canvas(20, 11)
    outline = {"off": 0x151515, "on": 0x3a0806, "pressed": 0x220303}[state]
    stops = {
        "off": [(0, hexc(0x7a7c7e)), (1, hexc(0x3e4042))],
        "on": [(0, hexc(0xff6a58)), (0.5, hexc(0xf2352a)), (1, hexc(0xb81a12))],
        "pressed": [(0, hexc(0x5c0f0b)), (1, hexc(0x9a1c15))],
    }[state]
    fill_masked(c, solid(c, hexc(outline)), rounded_mask(c, 0, 0, 20, 11, 2.8))
    fill_masked(c, vertical_gradient(c, 1, 10, stops), rounded_mask(c, 1, 1, 19, 10, 2.0))
    if state == "pressed":
        shade = vertical_gradient(c, 1, 4, [(0, (0, 0, 0, 150)), (1, (0, 0, 0, 0))])
        fill_masked(c, shade, rounded_mask(c, 1, 1, 19, 10, 2.0))
    else:
        shine = vertical_gradient(c, 1, 5, [(0, (255, 255, 255, 110)), (1, (255, 255, 255, 0))])
        fill_masked(c, shine, rounded_mask(c, 2, 1.5, 18, 5, 1.5))
    return c.result()


def led_cell(lit):
    c = Canvas(14, 9)
    if lit:
        glow = c.layer()
        ImageDraw.Draw(glow).ellipse(box(0.5, 0, 13.5, 9), fill=(255, 70, 40, 150))
        c.over(blurred(glow, 0.8))
    rim = hexc(0x2a0606) if lit else hexc(0x0c0303)
    fill_masked(c, solid(c, rim), ellipse_mask(c, 1, 1, 13, 8))
    stops = ([(0, hexc(0xffb09a)), (0.45, hexc(0xff3b26)), (1, hexc(0xc01508))] if lit
             else [(0, hexc(0x5a1a16)), (1, hexc(0x2c0a08))])
    fill_masked(c, vertical_gradient(c, 1.6, 7.4, stops), ellipse_mask(c, 1.8, 1.6, 12.2, 7.4))
    spot = (255, 255, 255, 200 if lit else 60)
    fill_masked(c, solid(c, spot), ellipse_mask(c, 4, 2.2, 7.5, 4.2))
    return c.result()


def led_strip():
    img = Image.new("RGBA", (28, 9), (0, 0, 0, 0))
    img.alpha_composite(led_cell(False), (0, 0))
    img.alpha_composite(led_cell(True), (14, 0))
    return img


def switch_cell(on):
    """One 37x20 frame; columns 0 and 36 stay clear because the on frame is read from x 36."""
    c = Canvas(37, 20)
    fill_masked(c, solid(c, hexc(0x050505)), rounded_mask(c, 1, 2, 36, 18, 8))
    track = ([(0, hexc(0x3c0806)), (1, hexc(0x8e1a12))] if on
             else [(0, hexc(0x0b0b0b)), (1, hexc(0x2c2c2c))])
    fill_masked(c, vertical_gradient(c, 3, 17, track), rounded_mask(c, 2, 3, 35, 17, 7))
    lip = vertical_gradient(c, 15, 18, [(0, (0, 0, 0, 0)), (1, (120, 120, 120, 120))])
    fill_masked(c, lip, rounded_mask(c, 1, 2, 36, 18, 8))
    if on:
        lamp = c.layer()
        ImageDraw.Draw(lamp).ellipse(circle_box(9.5, 10, 3.2), fill=(255, 70, 50, 200))
        c.over(blurred(lamp, 1.2))
        fill_masked(c, solid(c, hexc(0xff4a36)), ellipse_mask(c, 8, 8.5, 11, 11.5))
    else:
        fill_masked(c, solid(c, hexc(0x3a1210)), ellipse_mask(c, 25.5, 8.5, 28.5, 11.5))
    knob_x = 26.5 if on else 10.5
    shadow = c.layer()
    ImageDraw.Draw(shadow).ellipse(circle_box(knob_x + 0.8, 11, 6.6), fill=(0, 0, 0, 180))
    c.over(blurred(shadow, 0.9))
    radial_fill(c, knob_x, 10, 6.3, knob_x - 2, 7.5, hexc(0xd6d8da), hexc(0x45484b))
    fill_masked(c, solid(c, (0, 0, 0, 90)), ellipse_mask(c, knob_x - 1.6, 8.4, knob_x + 1.6, 11.6))
    return c.result()


def switch_strip():
    img = Image.new("RGBA", (74, 20), (0, 0, 0, 0))
    img.alpha_composite(switch_cell(False), (0, 0))
    img.alpha_composite(switch_cell(True), (37, 0))
    return img


def value_box():
    """Drawn whole and cut by the control's right edge; the menu arrow closes it there."""
    c = Canvas(200, 18)
    fill_masked(c, solid(c, hexc(0x5a6064)), rounded_mask(c, 0, 0, 200, 18, 2.5))
    inner = vertical_gradient(c, 1, 17, [(0, hexc(0x050607)), (0.25, hexc(0x0d0f10)),
                                         (1, hexc(0x181b1d))])
    fill_masked(c, inner, rounded_mask(c, 1, 1, 199, 17, 1.8))
    return c.result()


def menu_arrow():
    c = Canvas(14, 18)
    fill_masked(c, solid(c, hexc(0x5a6064)), rounded_mask(c, -4, 0, 14, 18, 2.5))
    face = vertical_gradient(c, 1, 17, [(0, hexc(0x3a3f43)), (1, hexc(0x1b1e21))])
    fill_masked(c, face, rounded_mask(c, 1, 1, 13, 17, 1.5))
    sep = c.layer()
    ImageDraw.Draw(sep).rectangle(box(0, 1, 1, 17), fill=hexc(0x0a0b0c))
    c.over(sep)
    arrow = c.layer()
    ImageDraw.Draw(arrow).polygon(pts([(3.6, 7.2), (10.4, 7.2), (7.0, 11.6)]), fill=hexc(0xc8d2d6))
    c.over(arrow)
    return c.result()


def value_glass():
    """Only its left 100 columns are used, stretched; so they stay uniform across."""
    c = Canvas(113, 17)
    sheen = vertical_gradient(c, 0, 9, [(0, (255, 255, 255, 64)), (1, (255, 255, 255, 6))])
    fill_masked(c, sheen, rounded_mask(c, 0, 0, 113, 9, 1.5))
    rim = c.layer()
    ImageDraw.Draw(rim).rectangle(box(1, 1, 112, 1.8), fill=(255, 255, 255, 70))
    c.over(rim)
    return c.result()


# --------------------------------------------------------------------------------------
# Knob
# --------------------------------------------------------------------------------------

KNOB_CX, KNOB_CY = 16.0, 16.0  # the control centres its knob on x = 16 of the picture
KNOB_SWEEP_START = -150.0      # degrees clockwise from straight up
KNOB_DEGREES_PER_FRAME = 5.35  # the control maps its full range onto frames 0 to 56
KNOB_FRAMES, KNOB_PITCH = 60, 49


def knob_base():
    c = Canvas(48, 48)
    shadow = c.layer()
    ImageDraw.Draw(shadow).ellipse(circle_box(KNOB_CX + 1.8, KNOB_CY + 2.4, 13.2), fill=(0, 0, 0, 190))
    c.over(blurred(shadow, 1.5))
    for k in range(11):
        a = KNOB_SWEEP_START + 30 * k
        stroke_line(c, polar(KNOB_CX, KNOB_CY, 14.4, a), polar(KNOB_CX, KNOB_CY, 15.6, a),
                    hexc(0x9a9ea2), 0.9)
    fill_masked(c, solid(c, hexc(0x060606)), ellipse_mask(c, 3, 3, 29, 29))
    skirt = vertical_gradient(c, 3.5, 28.5, [(0, hexc(0x34373a)), (1, hexc(0x101112))])
    fill_masked(c, skirt, ellipse_mask(c, 3.6, 3.6, 28.4, 28.4))
    knurl_skirt(c)
    radial_fill(c, KNOB_CX, KNOB_CY, 10.4, KNOB_CX - 3.4, KNOB_CY - 4.2, hexc(0x6a6d70), hexc(0x1c1d1f))
    rim = c.layer()
    d = ImageDraw.Draw(rim)
    d.arc(circle_box(KNOB_CX, KNOB_CY, 10.2), 190, 290, fill=(255, 255, 255, 90), width=round(0.7 * SS))
    d.arc(circle_box(KNOB_CX, KNOB_CY, 10.2), 10, 110, fill=(0, 0, 0, 150), width=round(0.7 * SS))
    c.over(rim)
    return c.result()


def knurl_skirt(c):
    layer = c.layer()
    d = ImageDraw.Draw(layer)
    for k in range(36):
        a = 10 * k
        d.line(pts([polar(KNOB_CX, KNOB_CY, 10.9, a), polar(KNOB_CX, KNOB_CY, 12.6, a)]),
               fill=(0, 0, 0, 110), width=round(0.5 * SS))
    c.over(layer)


def knob_angle(frame):
    return KNOB_SWEEP_START + KNOB_DEGREES_PER_FRAME * frame


def knob_frame(frame):
    """Value arc and pointer for one frame, laid over the knob base."""
    c = Canvas(48, 48)
    a = knob_angle(frame)
    if frame > 0:
        arc = c.layer()
        ImageDraw.Draw(arc).arc(circle_box(KNOB_CX, KNOB_CY, 11.8), KNOB_SWEEP_START - 90, a - 90,
                                fill=rgba(CYAN, 235), width=round(2.0 * SS))
        c.over(arc)
    inner, outer = polar(KNOB_CX, KNOB_CY, 3.0, a), polar(KNOB_CX, KNOB_CY, 10.2, a)
    stroke_line(c, inner, outer, (0, 0, 0, 170), 3.9)
    stroke_line(c, inner, outer, hexc(0xf4f6f7), 2.4)
    return c.result()


def knob_strip():
    width = (KNOB_FRAMES - 1) * KNOB_PITCH + 48
    img = Image.new("RGBA", (width, 48), (0, 0, 0, 0))
    for f in range(KNOB_FRAMES):
        img.alpha_composite(knob_frame(f), (f * KNOB_PITCH, 0))
    return img


# --------------------------------------------------------------------------------------
# Envelope graph, program display, glass
# --------------------------------------------------------------------------------------

def envelope_background():
    """The graph's peak lies at y 11 and its base line at y 65 of this picture."""
    c = Canvas(218, 73)
    fill_masked(c, solid(c, hexc(0x3c4145)), rounded_mask(c, 0, 0, 218, 73, 3))
    fill_masked(c, solid(c, hexc(0x000000)), rounded_mask(c, 0, 0, 217, 72, 3))
    screen = vertical_gradient(c, 1, 72, [(0, hexc(0x14171a)), (1, hexc(0x08090a))])
    fill_masked(c, screen, rounded_mask(c, 1, 1, 217, 72, 2.2))
    grid = c.layer()
    d = ImageDraw.Draw(grid)
    for x in range(12, 214, 20):
        d.rectangle(box(x, 4, x + 0.6, 69), fill=hexc(0x1c2124))
    for y in (11, 29, 47):
        d.rectangle(box(4, y, 214, y + 0.6), fill=hexc(0x1c2124))
    d.rectangle(box(4, 65, 214, 65.8), fill=hexc(0x30363a))
    c.over(grid)
    shade = vertical_gradient(c, 1, 5, [(0, (0, 0, 0, 170)), (1, (0, 0, 0, 0))])
    fill_masked(c, shade, rounded_mask(c, 1, 1, 217, 72, 2.2))
    return c.result()


def glass():
    """A translucent sheen; the components draw it at 30 to 50 percent."""
    c = Canvas(210, 66)
    fill_masked(c, solid(c, (200, 210, 215, 26)), rounded_mask(c, 0, 0, 210, 66, 3))
    band = c.mask()
    ImageDraw.Draw(band).polygon(pts([(0, 0), (210, 0), (210, 22), (0, 36)]), fill=255)
    band = band.filter(ImageFilter.GaussianBlur(2.5 * SS))
    sheen = vertical_gradient(c, 0, 36, [(0, (255, 255, 255, 170)), (1, (255, 255, 255, 40))])
    fill_masked(c, sheen, ImageChops.multiply(band, rounded_mask(c, 0, 0, 210, 66, 3)))
    rim = c.layer()
    ImageDraw.Draw(rim).rectangle(box(2, 0.6, 208, 1.6), fill=(255, 255, 255, 150))
    c.over(rim)
    return fade_right(c.result(), 28)


def fade_right(img, span):
    """The envelope graph lets this glass cover only part of its screen: no hard edge there."""
    alpha = img.getchannel("A")
    px = alpha.load()
    for x in range(img.width - span, img.width):
        keep = (img.width - 1 - x) / span
        for y in range(img.height):
            px[x, y] = int(px[x, y] * keep)
    img.putalpha(alpha)
    return img


def display_face():
    """Stretched to 180x43; the texts are dark, so the face is pale. Opaque to its corners: the
    display clears itself to white before drawing the face, which would show through."""
    c = Canvas(164, 43, hexc(0x070707))
    bezel = vertical_gradient(c, 1, 42, [(0, hexc(0x3a3d40)), (1, hexc(0x1a1b1c))])
    fill_masked(c, bezel, rounded_mask(c, 1, 1, 163, 42, 3))
    face = vertical_gradient(c, 3, 40, [(0, hexc(0xc9e2da)), (1, hexc(0xa1c4ba))])
    fill_masked(c, face, rounded_mask(c, 3, 3, 161, 40, 1.5))
    segments = c.layer()
    d = ImageDraw.Draw(segments)
    for x in range(9, 158, 8):
        d.rectangle(box(x, 4, x + 0.5, 39), fill=(40, 80, 70, 16))
    d.rectangle(box(5, 20.2, 159, 20.8), fill=(40, 80, 70, 40))
    c.over(segments)
    shade = vertical_gradient(c, 3, 7, [(0, (0, 0, 0, 110)), (1, (0, 0, 0, 0))])
    fill_masked(c, shade, rounded_mask(c, 3, 3, 161, 40, 1.5))
    side = horizontal_gradient(c, 3, 6, [(0, (0, 0, 0, 70)), (1, (0, 0, 0, 0))])
    fill_masked(c, side, rounded_mask(c, 3, 3, 161, 40, 1.5))
    return c.result()


# --------------------------------------------------------------------------------------
# Panel: background, logos, edge strips
# --------------------------------------------------------------------------------------

def background_tile():
    """200x200, drawn shrunk to 100x100 and repeated, so it wraps at its edges."""
    size = 200
    rng = random.Random(20240601)
    img = Image.new("RGBA", (size, size), (0, 0, 0, 255))
    px = img.load()
    for y in range(size):
        for x in range(size):
            v = 66 + rng.randint(-6, 6)
            px[x, y] = (v, v, v, 255)
    flecks = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(flecks)
    for _ in range(2600):
        x, y = rng.randrange(size), rng.randrange(size)
        s = rng.choice((1, 2, 2, 2, 3))
        v = rng.choice((34, 40, 46, 88, 96, 104, 120))
        a = rng.randint(120, 230)
        for ox in (-size, 0, size):
            for oy in (-size, 0, size):
                d.rectangle([x + ox, y + oy, x + ox + s - 1, y + oy + s - 1], fill=(v, v, v, a))
    img.alpha_composite(flecks)
    return wrap_blur(img, 0.45)


def wrap_blur(img, radius):
    """Blurs as if the picture repeated on every side, so tiles still meet seamlessly."""
    w, h = img.size
    big = Image.new("RGBA", (3 * w, 3 * h))
    for i in range(3):
        for j in range(3):
            big.paste(img, (i * w, j * h))
    big = big.filter(ImageFilter.GaussianBlur(radius))
    return big.crop((w, h, 2 * w, 2 * h))


def wordmark(w, h, text, path, size, colour, tracking, shadow_alpha):
    c = Canvas(w, h)
    m = centred_text_mask(c, text, font(path, size), w / 2, h / 2, tracking)
    soft_shadow(c, m, 1.0, 1.2, 0.8, shadow_alpha)
    fill_masked(c, solid(c, colour), m)
    return c.result()


def logo_model():
    return wordmark(226, 31, "Mopho x4", BOLD, 30, AMBER_YELLOW, 1.0, 150)


def logo_maker():
    return wordmark(179, 52, "DSI", BOLD, 50, WHITE, 8.0, 110)


def edge_left():
    """A side cheek: opaque metal on columns 0-27, a shadow falling inwards on 28-32."""
    w, h = 33, 682
    rng = random.Random(7703)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    px = img.load()
    streak = [rng.randint(-5, 5) for _ in range(28)]
    for y in range(h):
        for x in range(28):
            v = 30 + streak[x] + rng.randint(-2, 2)
            px[x, y] = (v, v + 1, v + 2, 255)
    for x, alpha in zip(range(28, 33), (150, 105, 65, 32, 12)):
        for y in range(h):
            px[x, y] = (0, 0, 0, alpha)
    d = ImageDraw.Draw(img)
    d.line([(0, 0), (0, h - 1)], fill=hexc(0x5c5f62))
    d.line([(1, 0), (1, h - 1)], fill=hexc(0x3a3c3e))
    d.line([(25, 0), (25, h - 1)], fill=hexc(0x34373a))
    d.line([(26, 0), (26, h - 1)], fill=hexc(0x0e0f10))
    d.line([(27, 0), (27, h - 1)], fill=hexc(0x050505))
    for y in (34, h - 34):
        img.alpha_composite(screw_head(), (13 - 6, y - 6))
    return img


def screw_head():
    c = Canvas(12, 12)
    fill_masked(c, solid(c, (0, 0, 0, 160)), ellipse_mask(c, 1.2, 1.6, 11.6, 12))
    radial_fill(c, 6, 6, 4.6, 4.4, 4.2, hexc(0x9a9da0), hexc(0x2a2c2e))
    stroke_line(c, polar(6, 6, 3.4, 60), polar(6, 6, 3.4, 240), hexc(0x111213), 1.1)
    return c.result()


def edge_right():
    return ImageOps.mirror(edge_left())


# --------------------------------------------------------------------------------------
# Sequencer, keyboard drawer, wheels
# --------------------------------------------------------------------------------------

def sequencer_background():
    """Stretched over a whole track; its top strip spans 15 of the 155 rows."""
    c = Canvas(458, 155)
    fill_masked(c, solid(c, hexc(0x3a3e42)), rounded_mask(c, 0, 0, 458, 155, 3))
    fill_masked(c, solid(c, hexc(0x000000)), rounded_mask(c, 0, 0, 457, 154, 3))
    screen = vertical_gradient(c, 1, 154, [(0, hexc(0x16191c)), (1, hexc(0x0a0b0c))])
    fill_masked(c, screen, rounded_mask(c, 1, 1, 457, 154, 2.5))
    strip = vertical_gradient(c, 1, 15, [(0, hexc(0x040505)), (1, hexc(0x08090a))])
    fill_masked(c, strip, rounded_mask(c, 1, 1, 457, 15, 2.5))
    line = c.layer()
    ImageDraw.Draw(line).rectangle(box(1, 15, 457, 16), fill=hexc(0x262b2f))
    c.over(line)
    shade = vertical_gradient(c, 16, 22, [(0, (0, 0, 0, 140)), (1, (0, 0, 0, 0))])
    fill_masked(c, shade, rounded_mask(c, 1, 16, 457, 22, 0))
    return c.result()


def drawer_title():
    """Stretched across the editor's width, so it changes only from top to bottom."""
    c = Canvas(100, 20)
    bar = vertical_gradient(c, 0, 20, [(0, hexc(0x74787c)), (0.06, hexc(0x55595d)),
                                       (0.5, hexc(0x3b3e41)), (0.94, hexc(0x27292b)),
                                       (1, hexc(0x0a0a0a))])
    c.over(bar)
    return c.result()


WHEEL_SLOT_RECESS = (2.0, 3.6, 60.4, 202.4)  # where the wheel sits, in this picture's pixels


def wheel_slot():
    c = Canvas(81, 206)
    fill_masked(c, solid(c, hexc(0x0a0a0a)), rounded_mask(c, 0, 0, 81, 206, 6))
    face = vertical_gradient(c, 1, 205, [(0, hexc(0x3e4245)), (1, hexc(0x1c1e20))])
    fill_masked(c, face, rounded_mask(c, 1, 1, 80, 205, 5))
    x0, y0, x1, y1 = WHEEL_SLOT_RECESS
    fill_masked(c, solid(c, hexc(0x020202)), rounded_mask(c, x0, y0, x1, y1, 4))
    ticks = c.layer()
    d = ImageDraw.Draw(ticks)
    for k in range(9):
        y = 22 + k * 20.25
        centre = k == 4
        length = 12 if centre or k in (0, 8) else 7
        colour = rgba(CYAN) if centre else hexc(0x8a8f93)
        d.rectangle(box(65, y - 1, 65 + length, y + 1), fill=colour)
    c.over(ticks)
    return c.result()


def drawer_overlay():
    """Squeezed to 40 rows at 78 percent: a light lip under the title bar and its shadow."""
    c = Canvas(1440, 78)
    lip = c.layer()
    ImageDraw.Draw(lip).rectangle(box(0, 0, 1440, 3), fill=(200, 205, 210, 120))
    c.over(lip)
    shadow = vertical_gradient(c, 3, 60, [(0, (0, 0, 0, 170)), (0.35, (0, 0, 0, 70)),
                                          (1, (0, 0, 0, 0))])
    c.over(shadow)
    return c.result()


def key_white(down):
    c = Canvas(25, 152)
    c.over(solid(c, hexc(0x6e6e6e)))
    body = ([(0, hexc(0xb8cdd2)), (0.2, hexc(0xcfe2e6)), (1, hexc(0xdeebee))] if down
            else [(0, hexc(0xdcdcd6)), (0.25, hexc(0xf0f0ea)), (1, hexc(0xfbfbf7))])
    lip_top = 146 if down else 139
    fill_masked(c, vertical_gradient(c, 0, lip_top, body), rounded_mask(c, 1, -4, 24, lip_top, 0))
    lip = ([(0, hexc(0xa8bcc0)), (1, hexc(0x8ea2a6))] if down
           else [(0, hexc(0xe2e2dc)), (1, hexc(0xb4b4ae))])
    fill_masked(c, vertical_gradient(c, lip_top, 151, lip), rounded_mask(c, 1, lip_top - 4, 24, 151, 2.5))
    if down:
        shade = vertical_gradient(c, 0, 14, [(0, (0, 0, 0, 110)), (1, (0, 0, 0, 0))])
        fill_masked(c, shade, rounded_mask(c, 1, 0, 24, 14, 0))
    edge = c.layer()
    ImageDraw.Draw(edge).rectangle(box(1, 0, 2, lip_top), fill=(255, 255, 255, 120))
    c.over(edge)
    return c.result()


def key_black(down):
    c = Canvas(16, 100)
    c.over(solid(c, hexc(0x050505)))
    lip_top = 94 if down else 86
    top = ([(0, hexc(0x101a1c)), (1, hexc(0x1e3034))] if down
           else [(0, hexc(0x0c0c0c)), (0.8, hexc(0x262626)), (1, hexc(0x2e2e2e))])
    fill_masked(c, vertical_gradient(c, 0, lip_top, top), rounded_mask(c, 2, -3, 14, lip_top, 1.5))
    lip = ([(0, hexc(0x2e3e42)), (1, hexc(0x121a1c))] if down
           else [(0, hexc(0x4a4a4a)), (1, hexc(0x161616))])
    fill_masked(c, vertical_gradient(c, lip_top, 99, lip), rounded_mask(c, 1, lip_top, 15, 99.5, 1.5))
    shine = c.layer()
    ImageDraw.Draw(shine).rectangle(box(2.5, 2, 3.4, lip_top - 2), fill=(255, 255, 255, 40))
    c.over(shine)
    return c.result()


def key_shade(dark_side):
    """3x100 shadow thrown by a black key on the white keys; dark_side is 'left' or 'right'."""
    img = Image.new("RGBA", (3, 100), (0, 0, 0, 0))
    px = img.load()
    ramp = (24, 55, 95)
    for y in range(100):
        fade = 1.0 if y < 86 else max(0.0, (99 - y) / 13)
        for x in range(3):
            a = ramp[x] if dark_side == "right" else ramp[2 - x]
            px[x, y] = (0, 0, 0, int(a * fade))
    return img


def velocity_box():
    c = Canvas(27, 13)
    fill_masked(c, solid(c, hexc(0x2f464c)), rounded_mask(c, 0, 0, 27, 13, 2.5))
    face = vertical_gradient(c, 1, 12, [(0, hexc(0x030607)), (1, hexc(0x0c1a1d))])
    fill_masked(c, face, rounded_mask(c, 1, 1, 26, 12, 1.8))
    return c.result()


WHEEL_FRAMES, WHEEL_PITCH, WHEEL_FRAME_W, WHEEL_STRIP_W = 35, 54, 55, 1888
WHEEL_RADIUS = 97.0
WHEEL_SWEEP = 110.0   # degrees between the lowest and the highest frame
WHEEL_RIB_STEP = 8.0  # degrees between ribs
WHEEL_X0, WHEEL_X1 = 5, 50
HOUSING = (10, 10, 11)


def wheel_turn(frame):
    return (frame / (WHEEL_FRAMES - 1) - 0.5) * WHEEL_SWEEP


def wheel_row_colour(y, turn):
    """Colour of the wheel's face at row y (picture pixels, may be fractional)."""
    sine = (100.0 - y) / WHEEL_RADIUS
    if abs(sine) >= 1.0:
        return HOUSING
    phi = math.degrees(math.asin(sine))
    light = math.cos(math.radians(phi)) ** 1.3
    base = lerp(14, 98, light)
    surface = phi - turn
    if abs(surface) < 2.2:
        v = lerp(40, 238, light)
        return (v, v, v)
    groove = (surface % WHEEL_RIB_STEP) / WHEEL_RIB_STEP
    if groove < 0.22:
        base *= 0.45
    elif groove < 0.34:
        base *= 1.35
    return (base, base, base + 2)


def wheel_frame(frame):
    """One 55x200 frame; the outer columns are housing so that overlapping frames agree."""
    turn = wheel_turn(frame)
    rows = Image.new("RGB", (1, 200 * SS))
    rp = rows.load()
    for r in range(200 * SS):
        y = (r + 0.5) / SS
        inside = 3 <= y < 197
        rp[0, r] = tuple(int(round(v)) for v in (wheel_row_colour(y, turn) if inside else HOUSING))
    face = rows.resize(((WHEEL_X1 - WHEEL_X0) * SS, 200 * SS), Image.NEAREST)
    profile = Image.new("L", (face.width, 1))
    pp = profile.load()
    for col in range(face.width):
        t = (col + 0.5) / face.width
        pp[col, 0] = int(255 * (0.55 + 0.45 * math.sin(math.pi * t) ** 0.6))
    shade = profile.resize(face.size, Image.NEAREST).convert("RGB")
    face = ImageChops.multiply(face, shade)
    c = Canvas(WHEEL_FRAME_W, 200, HOUSING)
    c.img.paste(face.convert("RGBA"), (WHEEL_X0 * SS, 0))
    rims = c.layer()
    d = ImageDraw.Draw(rims)
    d.rectangle(box(WHEEL_X0 - 1, 2, WHEEL_X0, 198), fill=hexc(0x26282a))
    d.rectangle(box(WHEEL_X1, 2, WHEEL_X1 + 1, 198), fill=hexc(0x26282a))
    c.over(rims)
    return c.result()


def wheel_strip():
    img = Image.new("RGBA", (WHEEL_STRIP_W, 200), HOUSING + (255,))
    for f in range(WHEEL_FRAMES):
        img.paste(wheel_frame(f), (f * WHEEL_PITCH, 0))  # the last frame is cut at the edge
    return img


# --------------------------------------------------------------------------------------
# Latency slider, program list, about box
# --------------------------------------------------------------------------------------

def slider_end(c, x0, sign, lit):
    face = ([(0, hexc(0x8ff0f8)), (1, hexc(0x1f9aaa))] if lit
            else [(0, hexc(0x464b4f)), (1, hexc(0x202326))])
    fill_masked(c, solid(c, hexc(0x050505)), rounded_mask(c, x0, 0, x0 + 18, 18, 2.5))
    fill_masked(c, vertical_gradient(c, 1, 17, face), rounded_mask(c, x0 + 1, 1, x0 + 17, 17, 2))
    mark = hexc(0x062a2e) if lit else hexc(0xd4dade)
    glyph = c.layer()
    d = ImageDraw.Draw(glyph)
    d.rectangle(box(x0 + 4.5, 8, x0 + 13.5, 10), fill=mark)
    if sign == "+":
        d.rectangle(box(x0 + 8, 4.5, x0 + 10, 13.5), fill=mark)
    c.over(glyph)


def slider(lit):
    """200x18: minus end, lit track from x 18 to 182 (covered from the right), plus end."""
    c = Canvas(200, 18)
    c.over(solid(c, hexc(0x050505)))
    track = vertical_gradient(c, 1, 17, [(0, hexc(0x7fe8f2)), (0.3, hexc(0x2fbccc)),
                                         (1, hexc(0x0f5c66))])
    fill_masked(c, track, rounded_mask(c, 18, 1, 182, 17, 0))
    ticks = c.layer()
    d = ImageDraw.Draw(ticks)
    for x in range(24, 182, 6):
        d.rectangle(box(x, 1, x + 1, 17), fill=(0, 0, 0, 70))
    c.over(ticks)
    slider_end(c, 0, "-", lit)
    slider_end(c, 182, "+", lit)
    return c.result()


def grid_background():
    c = Canvas(246, 360)
    c.over(vertical_gradient(c, 0, 360, [(0, hexc(0x3a4146)), (0.5, hexc(0x1c2024)),
                                          (1, hexc(0x090a0c))]))
    return c.result()


def grid_thumb():
    c = Canvas(25, 43)
    fill_masked(c, solid(c, hexc(0x101214)), rounded_mask(c, 0, 0, 25, 43, 4))
    face = horizontal_gradient(c, 1, 24, [(0, hexc(0x8a8f94)), (0.45, hexc(0x6a6f74)),
                                          (1, hexc(0x34383c))])
    fill_masked(c, face, rounded_mask(c, 1, 1, 24, 42, 3.2))
    ribs = c.layer()
    d = ImageDraw.Draw(ribs)
    for k in range(5):
        y = 13.5 + 4 * k
        d.rectangle(box(5, y, 20, y + 1), fill=hexc(0x1c1f22))
        d.rectangle(box(5, y + 1, 20, y + 2), fill=hexc(0xa4a9ae))
    c.over(ribs)
    return c.result()


def about_box():
    """Version text goes at (36, 110) and a line of text at (28, 228): both left clear."""
    c = Canvas(460, 260)
    fill_masked(c, solid(c, hexc(0x54677a)), rounded_mask(c, 0, 0, 460, 260, 12))
    ground = vertical_gradient(c, 2, 258, [(0, hexc(0x2a3643)), (1, hexc(0x121920))])
    fill_masked(c, ground, rounded_mask(c, 2, 2, 458, 258, 10.5))
    name = text_mask(c, "Mopho x4", font(BOLD, 52), 34, 74, 1.0)
    soft_shadow(c, name, 1.5, 2.0, 1.2, 170)
    fill_masked(c, solid(c, AMBER_YELLOW), name)
    caption = text_mask(c, "FOUR-VOICE ANALOG SYNTHESIZER", font(BOLD, 12), 37, 94, 1.4)
    fill_masked(c, solid(c, hexc(0x9aa8b5)), caption)
    rule = c.layer()
    ImageDraw.Draw(rule).rectangle(box(36, 102, 424, 103), fill=hexc(0x44566a))
    c.over(rule)
    maker = centred_text_mask(c, "DSI", font(BOLD, 46), 368, 146, 5.0)
    soft_shadow(c, maker, 1.2, 1.5, 1.0, 150)
    fill_masked(c, solid(c, WHITE), maker)
    return c.result()


def about_logo():
    c = Canvas(389, 162)
    title = centred_text_mask(c, "QUORIX", font(BOLD, 88), 194.5, 62, 6.0)
    soft_shadow(c, title, 2.0, 3.0, 2.5, 200)
    fill_masked(c, vertical_gradient(c, 20, 104, [(0, hexc(0xf2fdff)), (1, hexc(0x4cc3d3))]), title)
    byline = centred_text_mask(c, "by Tolvane", font(REGULAR, 24), 194.5, 132, 2.0)
    soft_shadow(c, byline, 1.0, 1.5, 1.0, 200)
    fill_masked(c, solid(c, hexc(0xc2ccd3)), byline)
    return c.result()


# --------------------------------------------------------------------------------------
# The pictures: name, size, strip layout, users, painter
# --------------------------------------------------------------------------------------

class Picture:
    def __init__(self, name, width, height, users, paint, frames=1, pitch=0, direction="-"):
        self.name, self.width, self.height = name, width, height
        self.users, self.paint = users, paint
        self.frames, self.pitch, self.direction = frames, pitch, direction


PICTURES = [
    Picture("check_small_off", 15, 11, ["PuxBut"], lambda: check_small(False)),
    Picture("check_small_on", 15, 11, ["PuxBut"], lambda: check_small(True)),
    Picture("check_off", 20, 11, ["Check_But"], lambda: check_box("off")),
    Picture("check_on", 20, 11, ["Check_But"], lambda: check_box("on")),
    Picture("check_pressed", 20, 11, ["Check_But"], lambda: check_box("pressed")),
    Picture("led_strip", 28, 9, ["SwitchLED"], led_strip, 2, 14, "h"),
    Picture("value_box", 200, 18, ["PuxCont"], value_box),
    Picture("menu_arrow", 14, 18, ["PuxCont"], menu_arrow),
    Picture("value_glass", 113, 17, ["PuxCont"], value_glass),
    Picture("switch_strip", 74, 20, ["PuxCont"], switch_strip, 2, 37, "h"),
    Picture("knob_base", 48, 48, ["PuxCont"], knob_base),
    Picture("knob_strip", 2939, 48, ["PuxCont"], knob_strip, KNOB_FRAMES, KNOB_PITCH, "h"),
    Picture("envelope_background", 218, 73, ["Envel"], envelope_background),
    Picture("glass", 210, 66, ["Envel", "LCD_Comp"], glass),
    Picture("display_face", 164, 43, ["LCD_Comp"], display_face),
    Picture("logo_model", 226, 31, ["EditorPanel"], logo_model),
    Picture("logo_maker", 179, 52, ["EditorPanel"], logo_maker),
    Picture("background_tile", 200, 200, ["EditorPanel"], background_tile),
    Picture("edge_left", 33, 682, ["MainComp"], edge_left),
    Picture("edge_right", 33, 682, ["MainComp"], edge_right),
    Picture("sequencer_background", 458, 155, ["SeqClass"], sequencer_background),
    Picture("drawer_title", 100, 20, ["KeyBrd"], drawer_title),
    Picture("wheel_slot", 81, 206, ["KeyBrd"], wheel_slot),
    Picture("drawer_overlay", 1440, 78, ["KeyBrd"], drawer_overlay),
    Picture("key_white_up", 25, 152, ["PianoPad"], lambda: key_white(False)),
    Picture("key_white_down", 25, 152, ["PianoPad"], lambda: key_white(True)),
    Picture("key_black_up", 16, 100, ["PianoPad"], lambda: key_black(False)),
    Picture("key_black_down", 16, 100, ["PianoPad"], lambda: key_black(True)),
    Picture("key_shade_left", 3, 100, ["PianoPad"], lambda: key_shade("right")),
    Picture("key_shade_right", 3, 100, ["PianoPad"], lambda: key_shade("left")),
    Picture("velocity_box", 27, 13, ["VelIndClass"], velocity_box),
    Picture("wheel_strip", WHEEL_STRIP_W, 200, ["WheelCnt"], wheel_strip,
            WHEEL_FRAMES, WHEEL_PITCH, "h"),
    Picture("slider_bar", 200, 18, ["RateSlider"], lambda: slider(False)),
    Picture("slider_lit", 200, 18, ["RateSlider"], lambda: slider(True)),
    Picture("grid_background", 246, 360, ["PuxGrid"], grid_background),
    Picture("grid_thumb", 25, 43, ["PuxGrid"], grid_thumb),
    Picture("about_box", 460, 260, ["AboutPanel"], about_box),
    Picture("about_logo", 389, 162, ["AboutPanel"], about_logo),
]


def manifest_rows():
    rows = [["file", "width", "height", "frames", "pitch", "direction", "users"]]
    for p in PICTURES:
        users = ",".join(p.users) if p.users else "unused"
        rows.append([p.name + ".png", str(p.width), str(p.height), str(p.frames),
                     str(p.pitch), p.direction, users])
    return rows


def render_all():
    images = {}
    for p in PICTURES:
        img = p.paint()
        if img.size != (p.width, p.height):
            raise SystemExit("%s: painted %dx%d, expected %dx%d"
                             % (p.name, img.width, img.height, p.width, p.height))
        images[p.name] = img
    return images


def write_all(images, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for p in PICTURES:
        images[p.name].save(os.path.join(out_dir, p.name + ".png"), optimize=True)
    with open(os.path.join(out_dir, "manifest.tsv"), "w", newline="\n") as f:
        for row in manifest_rows():
            f.write("\t".join(row) + "\n")


# --------------------------------------------------------------------------------------
# Contact sheet (for looking at the pictures; not part of the output)
# --------------------------------------------------------------------------------------

def sheet_cell(img, label, zoom):
    shown = img.resize((img.width * zoom, img.height * zoom), Image.NEAREST) if zoom > 1 else img
    cell = Image.new("RGBA", (max(shown.width, 150) + 12, shown.height + 28), hexc(0x505050))
    checker(cell, 0, 0, cell.width, shown.height + 12)
    cell.alpha_composite(shown, (6, 6))
    d = ImageDraw.Draw(cell)
    d.text((6, shown.height + 12), "%s %dx%d" % (label, img.width, img.height),
           font=ImageFont.truetype(REGULAR, 12), fill=WHITE)
    return cell


def checker(img, x0, y0, x1, y1):
    d = ImageDraw.Draw(img)
    for y in range(y0, y1, 8):
        for x in range(x0, x1, 8):
            dark = ((x // 8) + (y // 8)) % 2 == 0
            d.rectangle([x, y, x + 7, y + 7], fill=hexc(0x6a6a6a if dark else 0x7a7a7a))


def scaled_previews(images):
    """The knob and wheel as the editor shows them at scales 0.38, 1.0 and 1.2."""
    out = Image.new("RGBA", (900, 190), hexc(0x303030))
    x = 8
    for scale in (0.38, 1.0, 1.2, 1.5):
        for f in (0, 28, 56):
            size = max(1, int(47 * scale))
            base = images["knob_base"].crop((0, 0, 47, 47)).resize((size, size), Image.LANCZOS)
            top = images["knob_strip"].crop((f * 49, 0, f * 49 + 47, 47)).resize((size, size), Image.LANCZOS)
            out.alpha_composite(base, (x, 8))
            out.alpha_composite(top, (x, 8))
            x += size + 6
    x = 8
    for scale in (0.38, 1.0, 1.2):
        for f in (0, 17, 34):
            w, h = max(1, int(31 * scale)), max(1, int(112 * scale))
            src = images["wheel_strip"].crop((f * 54, 0, min(f * 54 + 55, 1888), 200))
            out.alpha_composite(src.resize((w, h), Image.LANCZOS), (x, 72))
            x += w + 6
    return out


def write_sheet(images, path):
    cells = [sheet_cell(images[p.name], p.name, zoom_for(images[p.name])) for p in PICTURES]
    cells.append(scaled_previews(images))
    width = 1900
    x = y = 0
    row_h = 0
    placed = []
    for cell in cells:
        if x + cell.width > width:
            x, y = 0, y + row_h + 6
            row_h = 0
        placed.append((cell, x, y))
        x += cell.width + 6
        row_h = max(row_h, cell.height)
    sheet = Image.new("RGBA", (width, y + row_h), hexc(0x202020))
    for cell, cx, cy in placed:
        sheet.alpha_composite(cell, (cx, cy))
    sheet.save(path)


def zoom_for(img):
    if img.width * img.height <= 2000:
        return 4
    if img.width <= 260 and img.height <= 220:
        return 2
    return 1


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=DEFAULT_OUT, help="folder for the PNG files and manifest.tsv")
    parser.add_argument("--sheet", help="also write a contact sheet PNG to this path")
    parser.add_argument("--no-write", action="store_true", help="render without writing the pictures")
    args = parser.parse_args(argv)
    images = render_all()
    if not args.no_write:
        write_all(images, args.out)
    if args.sheet:
        write_sheet(images, args.sheet)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
