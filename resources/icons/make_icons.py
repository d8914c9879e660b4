#!/usr/bin/env python3
"""Draws the control dialog's button images and writes them as Windows .ico (16 x 16,
32-bit with alpha) and .bmp files beside this script. The committed files are its output;
run it again after changing a drawing. With --preview DIR it also writes each image as a
PNG into DIR, enlarged, to look at."""
import math
import os
import struct
import sys
import zlib

N = 16  # icon size, pixels


def blank():
    return [[(0, 0, 0, 0) for _ in range(N)] for _ in range(N)]


def put(img, x, y, rgb):
    if 0 <= x < N and 0 <= y < N:
        img[y][x] = (rgb[0], rgb[1], rgb[2], 255)


def fill_polygon(img, pts, rgb):
    """Even-odd fill of a polygon given in pixel coordinates (sampled at pixel centres)."""
    for y in range(N):
        for x in range(N):
            px, py = x + 0.5, y + 0.5
            inside = False
            for i in range(len(pts)):
                (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % len(pts)]
                if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                    inside = not inside
            if inside:
                put(img, x, y, rgb)


def disc(img, cx, cy, r, rgb, ring=None):
    for y in range(N):
        for x in range(N):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= r and (ring is None or d >= r - ring):
                put(img, x, y, rgb)


def rect(img, x0, y0, x1, y1, rgb):
    for y in range(y0, y1):
        for x in range(x0, x1):
            put(img, x, y, rgb)


def arc_arrow(img, clockwise, rgb):
    """Three quarters of a ring travelled from the right round the top to the bottom, the
    head at the bottom pointing on: anticlockwise as seen; mirrored, clockwise."""
    def mx(x):
        return N - x if clockwise else x
    for y in range(N):
        for x in range(N):
            cx = mx(x + 0.5)
            a = math.degrees(math.atan2(-(y + 0.5 - 8), cx - 8)) % 360
            d = math.hypot(cx - 8, y + 0.5 - 8)
            if 3.6 <= d <= 5.8 and a <= 250:
                put(img, x, y, rgb)
    fill_polygon(img, [(mx(12.0), 12.7), (mx(6.5), 9.2), (mx(6.5), 16.0)], rgb)


BLUE, RED, DARK, GREEN = (30, 90, 220), (210, 40, 30), (40, 40, 40), (20, 150, 40)


def camera():
    img = blank()
    rect(img, 2, 5, 12, 13, DARK)
    fill_polygon(img, [(12, 7), (15, 5), (15, 13), (12, 11)], DARK)
    rect(img, 4, 3, 8, 5, DARK)
    disc(img, 7, 9, 2.2, (200, 200, 200))
    return img


def arrow_up_blue():
    img = blank()
    fill_polygon(img, [(8, 1), (14, 8), (10, 8), (10, 15), (6, 15), (6, 8), (2, 8)], BLUE)
    return img


def arrow_down_red():
    img = blank()
    fill_polygon(img, [(8, 15), (14, 8), (10, 8), (10, 1), (6, 1), (6, 8), (2, 8)], RED)
    return img


def triangle(direction):
    pts = {"left": [(3, 8), (13, 2), (13, 14)], "right": [(13, 8), (3, 2), (3, 14)],
           "up": [(8, 3), (14, 13), (2, 13)], "down": [(8, 13), (14, 3), (2, 3)]}[direction]
    img = blank()
    fill_polygon(img, pts, GREEN)
    return img


def joystick():
    img = blank()
    rect(img, 2, 12, 14, 15, DARK)
    rect(img, 7, 5, 9, 12, DARK)
    disc(img, 8, 4, 3, RED)
    return img


def crosshair():
    img = blank()
    disc(img, 8, 8, 6.5, BLUE, ring=1.3)
    rect(img, 7, 0, 9, 6, BLUE)
    rect(img, 7, 10, 9, 16, BLUE)
    rect(img, 0, 7, 6, 9, BLUE)
    rect(img, 10, 7, 16, 9, BLUE)
    return img


PARK_W, PARK_H = 22, 11  # the bitmap button's image, pixels


def parking():
    """A small blue parking sign with a white P, 22 x 11 pixels, drawn without alpha for the
    bitmap button (on the button face colour)."""
    img = [[(212, 208, 200, 255) for _ in range(PARK_W)] for _ in range(PARK_H)]

    def box(x0, y0, x1, y1, rgb):
        for y in range(y0, y1):
            for x in range(x0, x1):
                img[y][x] = (rgb[0], rgb[1], rgb[2], 255)
    box(5, 0, 17, 11, BLUE)
    white = (255, 255, 255)
    box(8, 2, 10, 10, white)
    box(10, 2, 13, 3, white)
    box(10, 5, 13, 6, white)
    box(13, 3, 14, 5, white)
    return img


def bmp_pixels(img):
    rows = []
    for y in reversed(range(N)):  # bottom-up
        rows.append(b"".join(struct.pack("BBBB", b, g, r, a) for (r, g, b, a) in img[y]))
    return b"".join(rows)


def ico_bytes(img):
    header = struct.pack("<IiiHHIIiiII", 40, N, 2 * N, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = (N + 31) // 32 * 4
    and_mask = b""
    for y in reversed(range(N)):
        bits = 0
        for x in range(N):
            if img[y][x][3] == 0:
                bits |= 1 << (N - 1 - x)
        and_mask += bits.to_bytes(N // 8, "big") + b"\0" * (mask_row - N // 8)
    data = header + bmp_pixels(img) + and_mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", N, N, 0, 0, 1, 32,
                                                             len(data), 6 + 16)
    return directory + data


def bmp_bytes(img):
    height, width = len(img), len(img[0])
    rows = []
    for y in reversed(range(height)):
        row = b"".join(struct.pack("BBB", b, g, r) for (r, g, b, _) in img[y])
        rows.append(row + b"\0" * ((4 - len(row) % 4) % 4))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40) + info + pixels


def png_bytes(img, scale=8):
    height, width = len(img), len(img[0])
    raw = b""
    for y in range(height * scale):
        row = img[y // scale]
        raw += b"\0" + b"".join(struct.pack("BBBB", *row[x // scale]) for x in range(width * scale))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width * scale, height * scale, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + \
        chunk(b"IEND", b"")


ICONS = {
    "camera": camera, "arrow_up_blue": arrow_up_blue, "arrow_down_red": arrow_down_red,
    "curved_anticlockwise": lambda: (lambda i: (arc_arrow(i, False, GREEN), i)[1])(blank()),
    "curved_clockwise": lambda: (lambda i: (arc_arrow(i, True, GREEN), i)[1])(blank()),
    "triangle_left": lambda: triangle("left"), "triangle_up": lambda: triangle("up"),
    "triangle_right": lambda: triangle("right"), "triangle_down": lambda: triangle("down"),
    "joystick": joystick, "crosshair": crosshair,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    preview = None
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        preview = sys.argv[2]
        os.makedirs(preview, exist_ok=True)
    images = {name + ".ico": draw() for name, draw in ICONS.items()}
    images["parking.bmp"] = parking()
    for name, img in images.items():
        data = bmp_bytes(img) if name.endswith(".bmp") else ico_bytes(img)
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)
        if preview:
            with open(os.path.join(preview, name + ".png"), "wb") as f:
                f.write(png_bytes(img))


if __name__ == "__main__":
    main()
