#!/usr/bin/env python3
"""Writes one release zip with the same bytes every time for the same
inputs: entries in a fixed order under one top folder, every entry with the
same time stamp (the time of the commit the sources come from, or
$SOURCE_DATE_EPOCH), fixed attributes, and text files with Windows line ends.

Usage: make_package.py OUT.zip TOP NAME=SOURCE...
  NAME is the path inside TOP ("simulator/CSP2.dll"), SOURCE the file to put
  there."""
import os
import subprocess
import sys
import time
import zipfile

TEXT_SUFFIXES = (".txt", ".ini", ".sim", ".cmd", ".md")
MSDOS = 0
ATTR_DIRECTORY = 0x10
ATTR_ARCHIVE = 0x20


def package_time():
    """The time every entry carries: zip stores local time without a zone,
    so this is the commit's time in UTC, no earlier than 1980."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        try:
            epoch = subprocess.run(["git", "log", "-1", "--format=%ct"], capture_output=True, text=True,
                                   check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            epoch = ""
    seconds = max(int(epoch) if epoch.isdigit() else 0, 315532800)
    return time.gmtime(seconds)[:6]


def content(source, name):
    with open(source, "rb") as f:
        data = f.read()
    if name.lower().endswith(TEXT_SUFFIXES):
        data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    return data


def entry(name, stamp, is_folder):
    info = zipfile.ZipInfo(name, date_time=stamp)
    info.create_system = MSDOS
    info.external_attr = ATTR_DIRECTORY if is_folder else ATTR_ARCHIVE
    info.compress_type = zipfile.ZIP_STORED if is_folder else zipfile.ZIP_DEFLATED
    return info


def main(out, top, pairs):
    files = {}
    for pair in pairs:
        name, source = pair.split("=", 1)
        files[top + "/" + name] = source
    folders = {top + "/"}
    for name in files:
        parts = name.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            folders.add("/".join(parts[:i]) + "/")
    stamp = package_time()
    temporary = out + ".part"
    with zipfile.ZipFile(temporary, "w") as z:
        for name in sorted(folders | set(files)):
            if name in folders:
                z.writestr(entry(name, stamp, True), b"")
            else:
                z.writestr(entry(name, stamp, False), content(files[name], name), compresslevel=9)
    os.replace(temporary, out)
    print("wrote", out)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
