#!/usr/bin/env python3
"""Generates the backup comparison corpora with a fixed seed, and changes a share of their files.

  make_corpus.py small DEST   50,000 files of 0 to 64 KiB in 500 folders, plus twenty 8 MiB files
  make_corpus.py large DEST   eight 256 MiB files
  make_corpus.py tiny DEST    500,000 files of 0 to 1 KiB in 5,000 folders
  make_corpus.py million DEST 1,000,000 files of 0 to 1 KiB in 10,000 folders
  make_corpus.py change DEST PERCENT ROUND
                              rewrites PERCENT % of the files below DEST (a different choice in
                              every ROUND), each one byte longer and with a newer time

The same arguments always give the same names, sizes and contents.
"""

import os
import random
import sys

SEED = 20240601
BLOCK = random.Random(SEED).randbytes(1 << 20)


def content(rng, size):
    """`size` bytes cut from a fixed random block at a random offset."""
    out = bytearray()
    while len(out) < size:
        start = rng.randrange(len(BLOCK))
        out += BLOCK[start:start + size - len(out)]
    return bytes(out)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def spread(dest, rng, folders, files, max_size):
    for i in range(files):
        folder = os.path.join(dest, "dir%04d" % (i % folders), "sub%d" % (i % 3))
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, "file%06d.dat" % i), content(rng, rng.randrange(max_size + 1)))


def small(dest):
    rng = random.Random(SEED)
    spread(dest, rng, 500, 50000, 64 * 1024)
    os.makedirs(os.path.join(dest, "big"), exist_ok=True)
    for i in range(20):
        write(os.path.join(dest, "big", "big%02d.bin" % i), content(rng, 8 << 20))


def large(dest):
    rng = random.Random(SEED + 1)
    os.makedirs(dest, exist_ok=True)
    for i in range(8):
        write(os.path.join(dest, "large%d.bin" % i), content(rng, 256 << 20))


def tiny(dest):
    spread(dest, random.Random(SEED + 2), 5000, 500000, 1024)


def million(dest):
    spread(dest, random.Random(SEED + 3), 10000, 1000000, 1024)


def change(dest, percent, round_):
    files = sorted(os.path.join(root, name)
                   for root, _, names in os.walk(dest) for name in names)
    rng = random.Random(SEED * 1000 + round_)
    chosen = rng.sample(files, max(1, len(files) * percent // 100))
    for path in chosen:
        with open(path, "ab") as f:
            f.write(b"!")
        stat = os.stat(path)
        os.utime(path, ns=(stat.st_atime_ns, stat.st_mtime_ns + 60 * 10**9 * (round_ + 1)))
        # Read back whole, so that the first tool timed after the change does not pay for reading
        # from the disk what the ones after it find in memory.
        with open(path, "rb") as f:
            f.read()
    return len(chosen)


def main(argv):
    kinds = {"small": small, "large": large, "tiny": tiny, "million": million}
    if len(argv) == 3 and argv[1] in kinds:
        kinds[argv[1]](argv[2])
    elif len(argv) == 5 and argv[1] == "change":
        change(argv[2], int(argv[3]), int(argv[4]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
