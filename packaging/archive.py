#!/usr/bin/env python3
"""Writes a release archive that is the same byte for byte on every machine.

    archive.py OUT.zip|OUT.tar.gz TOP EPOCH NAME=SOURCE...

Every member lies under the folder TOP/. NAME is its path there; a SOURCE
folder is taken whole. Members go in sorted order, all dated EPOCH (seconds,
from SOURCE_DATE_EPOCH), with fixed owners and modes, so that neither the
clock, the umask, the user nor the order of a directory listing gets in.
"""
import gzip
import io
import os
import sys
import tarfile
import time
import zipfile

EXECUTABLE_SUFFIXES = (".so", ".exe", ".dll")


def members(pairs):
    """(name in the archive, path on disk) of every file, sorted by name."""
    found = []
    for pair in pairs:
        name, _, source = pair.partition("=")
        if not source:
            sys.exit(f"archive.py: '{pair}' is not NAME=SOURCE")
        if os.path.isdir(source):
            for root, _, files in os.walk(source):
                for file in files:
                    path = os.path.join(root, file)
                    found.append((os.path.join(name, os.path.relpath(path, source)), path))
        elif os.path.isfile(source):
            found.append((name, source))
        else:
            sys.exit(f"archive.py: {source} is missing")
    return sorted(found)


def mode_of(name):
    return 0o755 if name.endswith(EXECUTABLE_SUFFIXES) else 0o644


def write_zip(out, top, epoch, files):
    # ZIP dates are local DOS times from 1980 on; UTC keeps them the same everywhere.
    date = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(out, "w") as archive:
        for name, path in files:
            info = zipfile.ZipInfo(f"{top}/{name}", date_time=date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = (0o100000 | mode_of(name)) << 16
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)


def write_tar_gz(out, top, epoch, files):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.GNU_FORMAT) as archive:
        folders = sorted({os.path.dirname(f"{top}/{name}") for name, _ in files})
        for folder in sorted({parent for f in folders for parent in parents(f)}):
            info = tarfile.TarInfo(folder)
            info.type, info.mode = tarfile.DIRTYPE, 0o755
            stamp(info, epoch)
            archive.addfile(info)
        for name, path in files:
            info = tarfile.TarInfo(f"{top}/{name}")
            info.size, info.mode = os.path.getsize(path), mode_of(name)
            stamp(info, epoch)
            with open(path, "rb") as source:
                archive.addfile(info, source)
    # No file name and a fixed time in the gzip header either.
    with open(out, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=epoch, compresslevel=9) as gz:
        gz.write(buffer.getvalue())


def parents(folder):
    parts = folder.split("/")
    return ["/".join(parts[:i]) for i in range(1, len(parts) + 1)]


def stamp(info, epoch):
    info.mtime = epoch
    info.uid = info.gid = 0
    info.uname = info.gname = "root"


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    out, top, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    files = members(sys.argv[4:])
    if out.endswith(".zip"):
        write_zip(out, top, epoch, files)
    elif out.endswith(".tar.gz"):
        write_tar_gz(out, top, epoch, files)
    else:
        sys.exit(f"archive.py: {out} is neither .zip nor .tar.gz")


if __name__ == "__main__":
    main()
