#!/usr/bin/env python3
"""Checks a package that the build made, as a user would meet it: its files,
its fields, its checksum file, and the korvelix it holds, run on WAN 3.

    packages.py archive PACKAGE --page PAGE --readelf READELF [--executable static|static-pie]
                [--runner "COMMAND ..."]
    packages.py deb PACKAGE --page PAGE --version VERSION --maintainer "NAME <ADDRESS>"
                --hardening SCRIPT
    packages.py deb-lintian PACKAGE
    packages.py zip PACKAGE --runner "COMMAND ..."

PAGE is the manual page's source, which the package must carry unchanged;
--runner runs the packaged program (a cross build's emulator, Wine).
Exit status 0 when every check holds, 1 with each failure on its own line,
77 when a tool the check needs is missing.
"""

import argparse
import gzip
import hashlib
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

WAN_3 = b"".join(line + b"\r\n" for line in [
    b"; Creating 3 filters for interface WAN",
    b"FILTER WAN PERMIT OUT * * *:1000",
    b"FILTER WAN PERMIT OUT * * *:1001",
    b"FILTER WAN PERMIT OUT * * *:1002",
])


class Skip(Exception):
    """A tool the check needs is missing."""


def needs(tool, package):
    if not shutil.which(tool):
        raise Skip(f"needs {tool} (apt-get install {package})")


def run_wan_3(program, runner=""):
    """What is wrong with `program WAN 3`, or None when it writes the four
    lines exactly, nothing else, and ends with status 0."""
    done = subprocess.run(runner.split() + [program, "WAN", "3"], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)
    if (done.returncode, done.stdout, done.stderr) == (0, WAN_3, b""):
        return None
    return (f"{os.path.basename(program)} WAN 3 gave status {done.returncode}, "
            f"stdout {done.stdout[:200]!r}, stderr {done.stderr[:200]!r}")


def checksum_failures(package):
    """The checksum file beside the package, read as `sha256sum -c` reads it:
    one line, the package's SHA-256 and its name."""
    path = package + ".sha256"
    if not os.path.isfile(path):
        return [f"no {os.path.basename(path)} beside the package"]
    with open(path, encoding="ascii", errors="replace") as file:
        fields = file.read().split()
    with open(package, "rb") as file:
        digest = hashlib.sha256(file.read()).hexdigest()
    name = os.path.basename(package)
    if len(fields) != 2 or fields[1].lstrip("*") != name:
        return [f"{os.path.basename(path)} does not name {name}: {fields[:2]}"]
    if fields[0] != digest:
        return [f"{os.path.basename(path)} says {fields[0]}, the package's SHA-256 is {digest}"]
    return []


def list_failures(what, got, expected):
    missing = sorted(set(expected) - set(got))
    extra = sorted(set(got) - set(expected))
    return ([f"{what} lacks {path}" for path in missing] +
            [f"{what} holds {path}, which it should not" for path in extra])


def same_page(page, data):
    with open(page, "rb") as source:
        return source.read() == data


def readelf(tool, *options_and_file):
    return subprocess.run([tool, *options_and_file], capture_output=True, text=True,
                          check=True).stdout


def executable_failures(program, readelf_tool, kind):
    """The packaged executable must be the static one the build links, and
    stripped: a user's copy needs no library and carries no symbols."""
    header = readelf(readelf_tool, "-h", program)
    segments = readelf(readelf_tool, "-l", "-W", program)
    sections = readelf(readelf_tool, "-S", "-W", program)
    failures = []
    elf_type = "DYN" if kind == "static-pie" else "EXEC"
    if f"Type:                              {elf_type}" not in header:
        failures.append(f"{program} is not of ELF type {elf_type} ({kind})")
    if "INTERP" in segments:
        failures.append(f"{program} names a program interpreter: it is not static")
    if ".symtab" in sections:
        failures.append(f"{program} is not stripped")
    return failures


def check_archive(options, scratch):
    package = options.package
    top = os.path.basename(package).removesuffix(".tar.gz")
    expected = [f"{top}/{path}" for path in ("bin/korvelix", "share/man/man1/korvelix.1",
                                             "share/doc/korvelix/README.md",
                                             "share/doc/korvelix/LICENSE")]
    with tarfile.open(package) as archive:
        members = archive.getmembers()
        failures = list_failures(os.path.basename(package),
                                 [m.name for m in members if not m.isdir()], expected)
        failures += [f"{m.name} is outside the one folder {top}/" for m in members
                     if m.name != top and not m.name.startswith(top + "/")]
        failures += [f"{m.name} has mode {m.mode:o}, not 755: not every user can open it"
                     for m in members if m.isdir() and m.mode != 0o755]
        files = {m.name: archive.extractfile(m).read() for m in members if m.isfile()}
    program = os.path.join(scratch, "korvelix")
    if f"{top}/bin/korvelix" in files:
        with open(program, "wb") as copy:
            copy.write(files[f"{top}/bin/korvelix"])
        os.chmod(program, 0o755)
        failures += executable_failures(program, options.readelf, options.executable)
        failures += filter(None, [run_wan_3(program, options.runner)])
    page = files.get(f"{top}/share/man/man1/korvelix.1")
    if page is not None and not same_page(options.page, page):
        failures.append(f"the packaged manual page differs from {options.page}")
    return failures


def deb_fields(package):
    info = subprocess.run(["dpkg-deb", "--field", package], capture_output=True, text=True,
                          check=True).stdout
    fields, name = {}, None
    for line in info.splitlines():
        if line.startswith(" ") and name:
            fields[name] += "\n" + line
        else:
            name, _, value = line.partition(": ")
            fields[name] = value
    return fields


def check_deb(options, scratch):
    needs("dpkg-deb", "dpkg")
    package = options.package
    fields = deb_fields(package)
    failures = []
    wanted = {"Package": "korvelix", "Version": options.version, "Section": "net",
              "Maintainer": options.maintainer}
    for name, value in wanted.items():
        if fields.get(name) != value:
            failures.append(f"field {name} is {fields.get(name)!r}, not {value!r}")
    if "libc6 (>= " not in fields.get("Depends", ""):
        failures.append(f"Depends names no libc6 version: {fields.get('Depends')!r}")
    summary, _, long_description = fields.get("Description", "").partition("\n")
    if not summary or not long_description.strip():
        failures.append("the Description lacks its summary or its long description")

    contents = subprocess.run(["dpkg-deb", "--contents", package], capture_output=True,
                              text=True, check=True).stdout
    files = [line.split()[-1].removeprefix("./") for line in contents.splitlines()
             if not line.startswith("d")]
    failures += [f"{line.split()[-1]} is {line.split()[0]}, not drwxr-xr-x"
                 for line in contents.splitlines()
                 if line.startswith("d") and not line.startswith("drwxr-xr-x ")]
    failures += list_failures(os.path.basename(package), files, [
        "usr/bin/korvelix", "usr/share/man/man1/korvelix.1.gz",
        "usr/share/doc/korvelix/README.md", "usr/share/doc/korvelix/copyright",
        "usr/share/doc/korvelix/changelog.gz"])

    subprocess.run(["dpkg-deb", "-x", package, scratch], check=True)
    program = os.path.join(scratch, "usr", "bin", "korvelix")
    if os.path.isfile(program):
        failures += filter(None, [run_wan_3(program)])
        hardening = subprocess.run(["sh", options.hardening, program], capture_output=True,
                                   text=True)
        if hardening.returncode == 77:
            raise Skip(hardening.stdout.strip())
        if hardening.returncode != 0:
            failures.append(f"the packaged korvelix is not hardened:\n{hardening.stdout}")
    page = os.path.join(scratch, "usr", "share", "man", "man1", "korvelix.1.gz")
    if os.path.isfile(page) and not same_page(options.page, gzip.open(page).read()):
        failures.append(f"the packaged manual page differs from {options.page}")
    return failures


def check_deb_lintian(options, _scratch):
    """Lintian: no error. Its warnings and notes are shown for a reader."""
    needs("lintian", "lintian")
    done = subprocess.run(["lintian", "--display-info", options.package], capture_output=True,
                          text=True)
    print(done.stdout, end="")
    errors = [line for line in done.stdout.splitlines() if line.startswith("E:")]
    if done.returncode not in (0, 2) and not errors:
        return [f"lintian itself failed with status {done.returncode}: {done.stderr.strip()}"]
    return [f"lintian: {line}" for line in errors]


def check_zip(options, scratch):
    package = options.package
    top = os.path.basename(package).removesuffix(".zip")
    with zipfile.ZipFile(package) as archive:
        names = [name for name in archive.namelist() if not name.endswith("/")]
        archive.extractall(scratch)
    failures = list_failures(os.path.basename(package), names,
                             [f"{top}/{name}" for name in ("korvelix.exe", "README.md", "LICENSE")])
    program = os.path.join(scratch, top, "korvelix.exe")
    if os.path.isfile(program):
        failures += filter(None, [run_wan_3(program, options.runner)])
    return failures


CHECKS = {"archive": check_archive, "deb": check_deb, "deb-lintian": check_deb_lintian,
          "zip": check_zip}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=CHECKS)
    parser.add_argument("package")
    parser.add_argument("--page")
    parser.add_argument("--version")
    parser.add_argument("--maintainer")
    parser.add_argument("--hardening")
    parser.add_argument("--readelf")
    parser.add_argument("--executable", choices=("static-pie", "static"), default="static-pie")
    parser.add_argument("--runner", default="")
    options = parser.parse_args()
    if not os.path.isfile(options.package):
        print(f"FAIL no {options.package}: the package presets make it "
              "(cmake --list-presets=workflow names them)")
        return 1
    try:
        with tempfile.TemporaryDirectory() as scratch:
            failures = CHECKS[options.check](options, scratch)
    except Skip as reason:
        print(f"skipped: {reason}")
        return 77
    if options.check != "deb-lintian":
        failures += checksum_failures(options.package)
    for failure in failures:
        print("FAIL", failure)
    if not failures:
        print(f"{os.path.basename(options.package)}: {options.check} checks pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
