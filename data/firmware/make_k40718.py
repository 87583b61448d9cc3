#!/usr/bin/env python3
"""Writes Firmware/K40718.hex: a labelled TEST image for the simulated unit.

It is not firmware for any real processor. Program memory 0x0800-0x1FFF holds
a label, the version word at 0x0810 (718, low byte first) and filler bytes from
a fixed-seed generator, so every build writes the same file. One user ID, one
configuration and one EEPROM record follow. Intel HEX, 16-byte records aligned
to 16, upper-case digits, CR LF line ends.

Usage: make_k40718.py OUTPUT
"""
import sys

PROGRAM_START = 0x0800
PROGRAM_END = 0x2000          # exclusive
VERSION_ADDRESS = 0x0810
VERSION = 718
LABEL = b"VANTELO TEST IMAGE K40718 - NOT REAL FIRMWARE. "


def record(rtype, address, data):
    body = bytes([len(data), (address >> 8) & 0xFF, address & 0xFF, rtype]) + bytes(data)
    return ":" + (body + bytes([(-sum(body)) & 0xFF])).hex().upper()


def program_image():
    image = bytearray()
    # A jump over the header, as an application's reset vector would make.
    image += bytes([0x40, 0xEF, 0x04, 0xF0]) + bytes(12)
    image += bytes([VERSION & 0xFF, VERSION >> 8]) + bytes(14)
    while len(image) < 0x100:
        image += LABEL
    image = image[:0x100]
    seed = 0x40718
    while len(image) < PROGRAM_END - PROGRAM_START:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        image.append((seed >> 16) & 0xFF)
    return bytes(image)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = [record(4, 0, [0x00, 0x00])]
    image = program_image()
    for offset in range(0, len(image), 16):
        lines.append(record(0, PROGRAM_START + offset, image[offset:offset + 16]))
    lines.append(record(4, 0, [0x00, 0x20]))
    lines.append(record(0, 0x0000, b"K40718\x00\x01"))
    lines.append(record(4, 0, [0x00, 0x30]))
    lines.append(record(0, 0x0000, [0x00, 0x02, 0x1E, 0x1E, 0x00, 0x83, 0x85, 0x00,
                                    0x0F, 0xC0, 0x0F, 0xE0, 0x0F, 0x40]))
    lines.append(record(4, 0, [0x00, 0xF0]))
    lines.append(record(0, 0x03F0, [0xFF] * 14 + [0x5A, 0xFF]))
    lines.append(":00000001FF")
    with open(sys.argv[1], "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


if __name__ == "__main__":
    main()
