#!/usr/bin/env python3
"""Writes the hostile corpus: small files whose headers promise far more than they hold.
Each must fail (or read what little it really holds) quickly and in little memory."""
import os
import struct
import sys
import zlib

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def png_chunk(kind, data, length=None):
    size = len(data) if length is None else length
    return struct.pack(">I", size) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def small_png(extra):
    ihdr = struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)
    rows = b"".join(b"\0" + b"\x10\x20\x30" * 4 for _ in range(4))
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra +
            png_chunk(b"IDAT", zlib.compress(rows)) + png_chunk(b"IEND", b""))


# A text chunk claiming 2 GB in a 98-byte file.
write("text_2g.png", small_png(png_chunk(b"tEXt", b"Comment\0hello", 0x7FFFFFFF)))
# A compressed text chunk that inflates to 50 MB.
write("ztxt_50m.png",
      small_png(png_chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"A" * 50_000_000, 9))))


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, count):
        self.bits += [(value >> (count - 1 - i)) & 1 for i in range(count)]
        return self

    def bytes(self):
        while len(self.bits) % 8:
            self.bits.append(0)
        return bytes(int("".join(map(str, self.bits[i:i + 8])), 2)
                     for i in range(0, len(self.bits), 8))


def mpeg2_headers(width, height):
    sequence = (Bits().put(width & 0xFFF, 12).put(height & 0xFFF, 12).put(1, 4).put(3, 4)
                .put(0x3FFFF, 18).put(1, 1).put(112, 10).put(0, 1).put(0, 1).put(0, 1).bytes())
    extension = (Bits().put(1, 4).put(0x48, 8).put(1, 1).put(1, 2).put(width >> 12, 2)
                 .put(height >> 12, 2).put(0, 12).put(1, 1).put(0, 8).put(0, 1).put(0, 2)
                 .put(0, 5).bytes())
    return b"\0\0\1\xb3" + sequence + b"\0\0\1\xb5" + extension


def mpeg2_picture(number):
    group = Bits().put(0, 1).put(0, 5).put(0, 6).put(1, 1).put(0, 6).put(number % 25, 6) \
        .put(1, 1).put(0, 1).bytes()
    picture = Bits().put(0, 10).put(1, 3).put(0xFFFF, 16).put(0, 1).bytes()
    coding = (Bits().put(8, 4).put(15, 4).put(15, 4).put(15, 4).put(15, 4).put(0, 2).put(3, 2)
              .put(0, 1).put(1, 1).put(0, 1).put(0, 1).put(0, 1).put(0, 1).put(0, 1).put(0, 1)
              .put(1, 1).put(0, 1).bytes())
    return b"\0\0\1\xb8" + group + b"\0\0\1\x00" + picture + b"\0\0\1\xb5" + coding


# Sequence headers claiming 16383 x 16383 and pictures without a single slice, 98 KB.
stream = b""
number = 0
while len(stream) < 98_000:
    stream += mpeg2_headers(16383, 16383) + mpeg2_picture(number)
    number += 1
write("huge_no_slices.mpg", stream + b"\0\0\1\xb7")


def intra_slice_of_one_macroblock():
    # Quantiser 1, then one intra macroblock whose six blocks hold a zero DC and nothing else.
    bits = Bits().put(1, 5).put(0, 1).put(1, 1).put(1, 1)
    for _ in range(4):
        bits.put(0b100, 3).put(0b10, 2)
    for _ in range(2):
        bits.put(0b00, 2).put(0b10, 2)
    return b"\0\0\1\x01" + bits.bytes()


# The same claim over pictures of one coded macroblock each, 98 KB: decodable slices, but
# nowhere near enough of them to fill a picture of that size.
stream = b""
number = 0
while len(stream) < 98_000:
    stream += mpeg2_headers(16383, 16383) + mpeg2_picture(number) + intra_slice_of_one_macroblock()
    number += 1
write("huge_one_slice.mpg", stream + b"\0\0\1\xb7")


def bmp_rle8(width, height, data):
    palette = b"\0\0\0\0" + b"\xff\xff\xff\0"
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 2835, 2835, 2, 0)
    return header + info + palette + data


# 16384 x 16384 in RLE8 from a kilobyte of runs and an end-of-bitmap marker.
write("rle8_16k.bmp", bmp_rle8(16384, 16384, b"\xff\x01" * 500 + b"\0\1"))


def patched_frame(jpeg, width, height):
    at = jpeg.find(b"\xff\xc0")
    return jpeg[:at + 5] + struct.pack(">HH", height, width) + jpeg[at + 9:]


with open(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                       "../formats-lib/fixtures/jpeg/baseline.jpg"), "rb") as f:
    baseline = f.read()  # 70 x 46, 4:2:0, 2423 bytes
# The frame header patched to 16384 x 16384 over the scan of 70 x 46.
write("jpeg_frame_16k.jpg", patched_frame(baseline, 16384, 16384))
# Patched to 200 x 200: the scan fills the first rows, then stops at the end marker.
write("jpeg_frame_200.jpg", patched_frame(baseline, 200, 200))
# Patched to 16384 x 16: the scan stops before the first row of blocks is complete.
write("jpeg_frame_16384x16.jpg", patched_frame(baseline, 16384, 16))
