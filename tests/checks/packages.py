#!/usr/bin/env python3
"""Checks a package that the build made, as a user would meet it: its files,
its fields, its checksum file, and the korvelix it holds, run on WAN 3.

    packages.py archive PACKAGE --page PAGE --readelf READELF [--executable static|static-pie]
                [--runner "COMMAND ..."]
    packages.py deb PACKAGE --page PAGE --version VERSION --maintainer "NAME <ADDRESS>"
                --hardening SCRIPT
    packages.py deb-lintian PACKAGE
    packages.py rpm PACKAGE --page PAGE --licence LICENSE --version VERSION --release RELEASE
                --maintainer "NAME <ADDRESS>" --source-date-epoch SECONDS
    packages.py rpm-lint PACKAGE --rpmlint-config CONFIG
    packages.py zip PACKAGE --runner "COMMAND ..."

PAGE and LICENSE are the sources of the files the package must carry unchanged;
--runner runs the packaged program (a cross build's emulator, Wine).
Exit status 0 when every check holds, 1 with each failure on its own line,
77 when a tool the check needs is missing, or the package was not made.
"""

import argparse
import glob
import gzip
import hashlib
import os
import re
import shlex
import shutil
import socket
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
        raise Skip(f"needs {tool} (tools/needs.txt names its package)")


def run_wan_3(program, runner=""):
    """What is wrong with `program WAN 3`, or None when it writes the four
    lines exactly, nothing else, and ends with status 0."""
    done = subprocess.run(shlex.split(runner) + [program, "WAN", "3"], stdin=subprocess.DEVNULL,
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


# The .rpm's files: path, mode and flags (d %doc, l %license), all root's. The
# folders it owns are its own; /usr/share/man/man1 and the like are the
# system's.
RPM_FILES = [
    ("/usr/bin/korvelix", "-rwxr-xr-x", ""),
    ("/usr/share/doc/korvelix", "drwxr-xr-x", ""),
    ("/usr/share/doc/korvelix/README.md", "-rw-r--r--", "d"),
    ("/usr/share/licenses/korvelix", "drwxr-xr-x", ""),
    ("/usr/share/licenses/korvelix/LICENSE", "-rw-r--r--", "l"),
    ("/usr/share/man/man1/korvelix.1.gz", "-rw-r--r--", "d"),
]
# What CPack writes when it is told no summary or description.
PLACEHOLDERS = ["no package description available", "This is an installer created using CPack"]
# What Debian's rpm says at every install and erase, whatever the package.
DEBIAN_RPM_NOTICE = (
    "rpm: RPM should not be used directly install RPM packages, use Alien instead!",
    "rpm: However assuming you know what you are doing...")


def run_rpm(command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=120,
                          env=dict(os.environ, LC_ALL="C"))
    said = [line.strip() for line in (done.stdout + done.stderr).splitlines()
            if line.strip() and line not in DEBIAN_RPM_NOTICE]
    return done.returncode, done.stdout, " / ".join(said)


def rpm_query(package, form):
    status, stdout, said = run_rpm(["rpm", "-qp", "--qf", form, package])
    if status != 0:
        raise RuntimeError(f"rpm -qp --qf {form!r} failed: {said}")
    return stdout


def rpm_header_failures(options):
    package = options.package
    failures = []
    wanted = {"NAME": "korvelix", "VERSION": options.version, "RELEASE": options.release,
              "LICENSE": "MIT", "PAYLOADCOMPRESSOR": "gzip",
              "BUILDTIME": options.source_date_epoch}
    for tag, value in wanted.items():
        got = rpm_query(package, f"%{{{tag}}}")
        if got != value:
            failures.append(f"{tag} is {got!r}, not {value!r}")
    summary = rpm_query(package, "%{SUMMARY}")
    if not summary[:1].isupper() or summary.endswith("."):
        failures.append(f"Summary {summary!r} is not one capitalised phrase")
    description = rpm_query(package, "%{DESCRIPTION}")
    if len(description.split()) < 10 or any(text in description for text in PLACEHOLDERS):
        failures.append(f"Description {description!r} does not say what the tool does")
    if rpm_query(package, "%{PACKAGER}") != options.maintainer:
        failures.append(f"Packager is not {options.maintainer!r}")
    latest = rpm_query(package, "[%{CHANGELOGNAME}\n]").split("\n")[0]
    if not latest.endswith(f" - {options.version}-{options.release}"):
        failures.append(f"the latest %changelog entry is not for "
                        f"{options.version}-{options.release}: {latest!r}")
    requires = [line for line in rpm_query(package, "[%{REQUIRENAME}\n]").splitlines()
                if not line.startswith("rpmlib(")]
    if requires:
        failures.append(f"Requires beyond rpmlib(): {requires}, though the executable is static")
    # Made reproducibly: no date but SOURCE_DATE_EPOCH's, no host's name.
    dated = [line for line in rpm_query(package, "[%{FILEMTIMES} %{FILENAMES}\n]").splitlines()
             if line.split()[0] != options.source_date_epoch]
    if dated:
        failures.append(f"files not dated {options.source_date_epoch}: {dated}")
    if rpm_query(package, "%{BUILDHOST}") in (socket.gethostname(), socket.getfqdn()):
        failures.append("Build Host is this machine's name")
    files = [" ".join(field or "-" for field in line.split("\t")) for line in
             rpm_query(package, "[%{FILENAMES}\t%{FILEMODES:perms}\t%{FILEFLAGS:fflags}\t"
                                "%{FILEUSERNAME}:%{FILEGROUPNAME}\n]").splitlines()]
    failures += list_failures(os.path.basename(package), files,
                              [f"{path} {mode} {flags or '-'} root:root"
                               for path, mode, flags in RPM_FILES])
    return failures


def installed_files(root):
    found = []
    for folder, _, files in os.walk(os.path.join(root, "usr")):
        found += ["/" + os.path.relpath(os.path.join(folder, name), root) for name in files]
    return sorted(found)


def rpm_trial_failures(options, root):
    """Installs the package into an empty root, runs it, erases it."""
    rpm = ["rpm", "--root", root, "--dbpath", "/var/lib/rpm"]
    for step in (["--initdb"], ["-i", "--nodeps", options.package]):
        status, _, said = run_rpm(rpm + step)
        if status != 0:
            return [f"rpm {' '.join(step)}: status {status}: {said}"]
    failures = list_failures("the installed files", installed_files(root),
                             [path for path, mode, _ in RPM_FILES if not mode.startswith("d")])
    failures += filter(None, [run_wan_3(root + "/usr/bin/korvelix")])
    page = root + "/usr/share/man/man1/korvelix.1.gz"
    if os.path.isfile(page):
        with open(page, "rb") as compressed:
            data = compressed.read()
        # gzip -9n: no name (FLG bit 3), no time (MTIME), the best level (XFL 2).
        if data[3] & 0x08 or data[4:8] != bytes(4) or data[8] != 2:
            failures.append("the packaged manual page is not compressed as gzip -9n does")
        if not same_page(options.page, gzip.decompress(data)):
            failures.append(f"the packaged manual page differs from {options.page}")
    licence = root + "/usr/share/licenses/korvelix/LICENSE"
    if os.path.isfile(licence) and not same_page(options.licence, open(licence, "rb").read()):
        failures.append(f"the packaged licence differs from {options.licence}")
    for step in (["-V", "korvelix"], ["-e", "korvelix"]):
        status, _, said = run_rpm(rpm + step)
        if status != 0:
            failures.append(f"rpm {' '.join(step)}: status {status}: {said}")
    left = installed_files(root) + [path for path, mode, _ in RPM_FILES
                                    if mode.startswith("d") and os.path.exists(root + path)]
    if left:
        failures.append(f"rpm -e left {left}")
    return failures


def check_rpm(options, scratch):
    needs("rpm", "rpm")
    failures = rpm_header_failures(options)
    if glob.glob(os.path.join(os.path.dirname(options.package), "korvelix-debug*.rpm")):
        failures.append("a debuginfo package stands beside it")
    if os.geteuid() != 0 and not failures:
        raise Skip("the install trial needs root (rpm --root changes root)")
    return failures + (rpm_trial_failures(options, scratch) if os.geteuid() == 0 else [])


def check_rpm_lint(options, _scratch):
    """rpmlint with the project's configuration alone: no error."""
    needs("rpmlint", "rpmlint")
    done = subprocess.run(["rpmlint", "-c", options.rpmlint_config, options.package],
                          capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C", CONFIG_DISABLE_AUTOLOADING="1"))
    print(done.stdout + done.stderr, end="")
    if options.rpmlint_config not in done.stdout.split("checks:")[0]:
        return [f"rpmlint did not read {options.rpmlint_config}"]
    summary = re.search(r"(\d+) errors?, (\d+) warnings?", done.stdout)
    if done.returncode != 0 or not summary or summary[1] != "0":
        return [f"rpmlint finds errors (status {done.returncode})"]
    return []


CHECKS = {"archive": check_archive, "deb": check_deb, "deb-lintian": check_deb_lintian,
          "zip": check_zip, "rpm": check_rpm, "rpm-lint": check_rpm_lint}
# The checks that hand the package to a linter, and leave its checksum to the
# others.
LINTERS = {"deb-lintian", "rpm-lint"}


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
    parser.add_argument("--release")
    parser.add_argument("--licence")
    parser.add_argument("--source-date-epoch")
    parser.add_argument("--rpmlint-config")
    options = parser.parse_args()
    # A label filter given to ctest replaces the test preset's, which leaves
    # these out where no package was made: `ctest --preset default -LE perf`
    # runs them too. There they have nothing to check. CI, which runs them
    # only after making the package, fails on any skip.
    if not os.path.isfile(options.package):
        print(f"skipped: no {options.package}: the package presets make it "
              "(cmake --list-presets=workflow names them)")
        return 77
    try:
        with tempfile.TemporaryDirectory() as scratch:
            failures = CHECKS[options.check](options, scratch)
    except Skip as reason:
        print(f"skipped: {reason}")
        return 77
    except RuntimeError as error:
        failures = [str(error)]
    if options.check not in LINTERS:
        failures += checksum_failures(options.package)
    for failure in failures:
        print("FAIL", failure)
    if not failures:
        print(f"{os.path.basename(options.package)}: {options.check} checks pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
