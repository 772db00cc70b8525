#!/usr/bin/env python3
"""Reads containers that celforge-cli wrote, from the published layout alone, with no code of
Celforge: a 16-byte header ("GOB ", two words, the entry count at offset 12), then count
entries of 136 bytes (data offset, data size, 128-byte name ending at its first zero byte), then
the data. Packs a folder, adds and removes entries, and checks each result against the files.

Usage: read_gob.py PATH/TO/celforge-cli
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

HEADER = 16
ENTRY = 136


def read_container(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"GOB ", "magic"
    (count,) = struct.unpack_from("<i", data, 12)
    assert count >= 0, "entry count"
    entries = []
    for i in range(count):
        offset, size = struct.unpack_from("<ii", data, HEADER + ENTRY * i)
        raw = data[HEADER + ENTRY * i + 8:HEADER + ENTRY * (i + 1)]
        name = raw.split(b"\0", 1)[0].decode("ascii")
        assert 0 <= offset and offset + size <= len(data), f"{name}: data outside the file"
        entries.append((name, data[offset:offset + size], offset))
    # The data follows the directory back to back, in directory order, to the end of the file.
    at = HEADER + ENTRY * count
    for name, blob, offset in entries:
        assert offset == at, f"{name}: data at {offset}, expected {at}"
        at += len(blob)
    assert at == len(data), "bytes after the last entry"
    return [(name, blob) for name, blob, _ in entries]


def run(cli, *args):
    done = subprocess.run([cli, *args], capture_output=True, text=True)
    assert done.returncode == 0, f"{args}: {done.stderr}"
    return done.stdout


def check(cli):
    rng = random.Random(29)
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "level")
        expected = {}
        for name in ["episode.jk", "jkl/level.jkl", "mat/Wall.mat", "mat/floor.MAT", "misc/cmp/01narsh.cmp",
                     "mat/empty.mat", "sound/deep/a b.wav"]:
            path = os.path.join(folder, *name.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            blob = bytes(rng.randrange(256) for _ in range(rng.choice([0, 1, 77, 4096, 70000])))
            with open(path, "wb") as f:
                f.write(blob)
            expected[name.replace("/", "\\")] = blob

        container = os.path.join(tmp, "level.goo")
        run(cli, "gob", "pack", folder, "-o", container)
        entries = read_container(container)
        assert dict(entries) == expected, "names or bytes differ after pack"
        names = [name for name, _ in entries]
        assert names == sorted(expected, key=lambda n: (n.upper(), n)), f"order {names}"

        replacement = os.path.join(tmp, "new.mat")
        with open(replacement, "wb") as f:
            f.write(b"MAT replacement")
        run(cli, "gob", "add", container, replacement, "--as", "MAT\\WALL.MAT")
        run(cli, "gob", "remove", container, "episode.jk")
        del expected["mat\\Wall.mat"], expected["episode.jk"]
        expected["MAT\\WALL.MAT"] = b"MAT replacement"
        assert dict(read_container(container)) == expected, "names or bytes differ after add and remove"
    return len(expected)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    try:
        check(sys.argv[1])
    except AssertionError as failure:
        print(f"independent reader: {failure}")
        print("0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
