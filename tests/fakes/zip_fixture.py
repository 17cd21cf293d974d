#!/usr/bin/python3
"""Writes the ZIP archive that the JSON file argv[2] describes to the path argv[1].

{"comment": "...",
 "entries": [{"name": "...", "text": "..." | "base64": "...", "repeat": N,
              "method": "stored" | "deflated" | "bzip2", "declared_size": N}]}

Names may hold characters that zipfile refuses (NUL): they are written with a
stand-in byte and patched afterwards. "declared_size" overwrites the
uncompressed size that the central directory states.
"""
import base64
import io
import json
import struct
import sys
import zipfile

METHODS = {"stored": zipfile.ZIP_STORED, "deflated": zipfile.ZIP_DEFLATED, "bzip2": zipfile.ZIP_BZIP2}


def entry_data(entry):
    data = base64.b64decode(entry["base64"]) if "base64" in entry else entry.get("text", "").encode()
    return data * entry.get("repeat", 1)


def central_headers(archive):
    """(offset, name bytes) of every central directory header."""
    end = archive.rfind(b"PK\x05\x06")
    count, offset = struct.unpack_from("<H", archive, end + 10)[0], struct.unpack_from("<I", archive, end + 16)[0]
    for _ in range(count):
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", archive, offset + 28)
        yield offset, archive[offset + 46:offset + 46 + name_len]
        offset += 46 + name_len + extra_len + comment_len


def build(spec):
    buffer = io.BytesIO()
    patches = []
    with zipfile.ZipFile(buffer, "w") as archive:
        for entry in spec["entries"]:
            name = entry["name"]
            if "\0" in name:
                stand_in = name.replace("\0", "\x01")
                patches.append((stand_in.encode(), name.encode()))
                name = stand_in
            info = zipfile.ZipInfo(name)
            info.compress_type = METHODS[entry.get("method", "deflated")]
            archive.writestr(info, entry_data(entry))
        archive.comment = spec.get("comment", "").encode()
    data = bytearray(buffer.getvalue())
    for stand_in, real in patches:
        data = bytearray(bytes(data).replace(stand_in, real))
    declared = {e["name"].encode(): e["declared_size"] for e in spec["entries"] if "declared_size" in e}
    for offset, name in central_headers(bytes(data)):
        if name in declared:
            struct.pack_into("<I", data, offset + 24, declared[name])
    return bytes(data)


def main():
    with open(sys.argv[2], encoding="utf-8") as spec:
        archive = build(json.load(spec))
    with open(sys.argv[1], "wb") as out:
        out.write(archive)


if __name__ == "__main__":
    main()
