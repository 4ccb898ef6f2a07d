#!/usr/bin/env python3
"""X11 helpers for the window end-to-end tests (libX11 and libXfixes through ctypes): read a window's
pixels, compare them with a PNG, fingerprint or save them, tell whether the pointer's cursor is blank, and
ask a window to close the way a window manager's close button does."""
import ctypes, ctypes.util, struct, sys, zlib
from ctypes import POINTER, Structure, Union, byref, c_char_p, c_int, c_long, c_uint, c_ulong, c_void_p

from png_pixels import png_rgb  # next to this file

class XImage(Structure):
    _fields_ = [("width", c_int), ("height", c_int), ("xoffset", c_int), ("format", c_int), ("data", c_void_p),
                ("byte_order", c_int), ("bitmap_unit", c_int), ("bitmap_bit_order", c_int), ("bitmap_pad", c_int),
                ("depth", c_int), ("bytes_per_line", c_int), ("bits_per_pixel", c_int),
                ("red_mask", c_ulong), ("green_mask", c_ulong), ("blue_mask", c_ulong)]

class XClientMessageEvent(Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int), ("display", c_void_p),
                ("window", c_ulong), ("message_type", c_ulong), ("format", c_int), ("l", c_long * 5)]

class XEvent(Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", c_long * 24)]

x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x.XOpenDisplay.restype = c_void_p
x.XOpenDisplay.argtypes = [c_char_p]
x.XGetImage.restype = POINTER(XImage)
x.XGetImage.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_ulong, c_int]
x.XInternAtom.restype = c_ulong
x.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
x.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, c_long, POINTER(XEvent)]
x.XSync.argtypes = [c_void_p, c_int]
# An X error (say the window went away) must fail this helper, not end it inside Xlib.
errors = []
ERROR_HANDLER = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p)(lambda d, e: errors.append(1) or 0)
x.XSetErrorHandler(ERROR_HANDLER)
dpy = x.XOpenDisplay(None)
if not dpy:
    sys.exit("cannot open the display")

def window_rgb(win, rx, ry, rw, rh):
    """Rows of (r, g, b) from a window rectangle, decoded by the image's own channel masks."""
    img = x.XGetImage(dpy, win, rx, ry, rw, rh, ~0 & 0xFFFFFFFFFFFFFFFF, 2)  # AllPlanes, ZPixmap
    x.XSync(dpy, 0)
    if not img or errors:
        sys.exit("cannot read the window's pixels")
    im = img.contents
    if im.bits_per_pixel != 32:
        sys.exit("unexpected %d bits per pixel" % im.bits_per_pixel)
    data = ctypes.string_at(im.data, im.bytes_per_line * rh)
    order = "<" if im.byte_order == 0 else ">"
    shifts = [(m & -m).bit_length() - 1 for m in (im.red_mask, im.green_mask, im.blue_mask)]
    rows = []
    for row in range(rh):
        words = struct.unpack_from(order + "%dI" % rw, data, row * im.bytes_per_line)
        rows.append([tuple((v >> s) & 255 for s in shifts) for v in words])
    return rows


def write_png(path, rows):
    """An 8-bit RGB PNG of rows of (r, g, b)."""
    height, width = len(rows), len(rows[0]) if rows else 0
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

class XFixesCursorImage(Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort), ("cursor_serial", c_ulong),
                ("pixels", POINTER(c_ulong)), ("atom", c_ulong), ("name", c_char_p)]

def cursor_blank():
    """Whether the cursor the X server shows now has no visible pixel."""
    xf = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
    xf.XFixesGetCursorImage.restype = POINTER(XFixesCursorImage)
    xf.XFixesGetCursorImage.argtypes = [c_void_p]
    xf.XFixesQueryExtension.argtypes = [c_void_p, POINTER(c_int), POINTER(c_int)]
    event_base, error_base = c_int(), c_int()
    if not xf.XFixesQueryExtension(dpy, byref(event_base), byref(error_base)):
        sys.exit("the X server has no XFIXES extension")
    img = xf.XFixesGetCursorImage(dpy)
    if not img:
        sys.exit("cannot read the cursor image")
    im = img.contents
    return all((im.pixels[i] >> 24) & 255 == 0 for i in range(im.width * im.height))

def request_close(win):
    """Sends WM_DELETE_WINDOW, what a window manager sends for the close button; False on an X error."""
    ev = XEvent()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = win
    ev.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.l[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(dpy, win, 0, 0, byref(ev))
    x.XSync(dpy, 0)
    return not errors

cmd, args = sys.argv[1], sys.argv[2:]
if cmd == "differing":  # WIN PNG X Y W H: how many pixels of the rectangle differ from the PNG's (by more than 3)
    win, png, rect = int(args[0]), args[1], [int(v) for v in args[2:6]]
    got, want = window_rgb(win, *rect), png_rgb(png, *rect)
    print(sum(1 for gr, wr in zip(got, want) for g, w in zip(gr, wr) if max(abs(p - q) for p, q in zip(g, w)) > 3))
elif cmd == "save":  # WIN W H PNG: the window's pixels as a PNG
    win, w, h = int(args[0]), int(args[1]), int(args[2])
    write_png(args[3], window_rgb(win, 0, 0, w, h))
elif cmd == "pixel":  # PNG X Y: the pixel's colour as rrggbb
    (r, g, b), = png_rgb(args[0], int(args[1]), int(args[2]), 1, 1)[0]
    print("%02x%02x%02x" % (r, g, b))
elif cmd == "digest":  # WIN X Y W H: a fingerprint of what a window rectangle shows
    rows = window_rgb(int(args[0]), *[int(v) for v in args[1:5]])
    print(zlib.crc32(bytes(v for row in rows for px in row for v in px)))
elif cmd == "close":  # WIN: the window manager's close request
    sys.exit(0 if request_close(int(args[0])) else 1)
elif cmd == "cursor":  # prints "blank" or "shown"
    print("blank" if cursor_blank() else "shown")
else:
    sys.exit("unknown command " + cmd)
