#!/usr/bin/env python3
"""Checks the packages that the packages preset made in its folder, each as
a user meets it, against its package row (release/Packages.cmake), as the
tree that made it read the row (GATHERED, written by
release/GatherPackages.cmake, names filled in): the files it holds and
nothing else, each as its source has it, its folders open to all, the
korvelix in it run as the row says, and what the format asks beside (a
.deb's fields, an .rpm's header and its install into an empty root); a
linter on the .deb and the .rpm; and the folder's SHA256SUMS.

    packages.py FORMAT FOLDER GATHERED [--source-date-epoch N]
    packages.py lintian|rpmlint|sums FOLDER GATHERED

FORMAT is a row's format (archive, deb, rpm, zip, npm, page): every package
of that row in FOLDER is checked; a format without a reader here fails. Exit
status 0 when every check holds, 1 with each failure on its own line, 77
when a tool a check needs is missing or no package of the row was made.
"""

import argparse
import base64
import gzip
import hashlib
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tarfile
import tempfile
import zipfile

SOURCES = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCES, "tests", "blackbox"))
from harness import Started, differences, listing  # noqa: E402

# Where each kind of member comes from, in the sources.
SOURCE_OF = {"manual page": "doc/korvelix.1", "readme": "README.md", "licence": "LICENSE",
             "changelog": "release/changelog", "npm command": "wasm/node/korvelix.js",
             "npm launcher": "wasm/node/launch.js", "npm readme": "wasm/node/README.md"}
# The kinds of member that the build makes and the format's reader checks.
MADE_BY_THE_BUILD = ("module", "npm manifest", "page")
# What CPack writes when it is told no summary or description.
PLACEHOLDERS = ["no package description available", "This is an installer created using CPack"]
# What Debian's rpm says at every install and erase, whatever the package.
DEBIAN_RPM_NOTICE = (
    "rpm: RPM should not be used directly install RPM packages, use Alien instead!",
    "rpm: However assuming you know what you are doing...")


class Skip(Exception):
    """A tool the check needs is missing, or there is nothing to check."""


def needs(tool):
    if not shutil.which(tool):
        raise Skip(f"needs {tool} (bash tools/install-needs --which {tool} names its package)")


def output(command, **options):
    """The standard output of a command that must succeed, by a deadline."""
    with Started(argv=command, shown=" ".join(command[:3]), timeout=120,
                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options) as started:
        stdout, stderr = started.communicate()
        if started.wait() != 0:
            raise RuntimeError(f"{' '.join(command)} failed: {stderr.decode(errors='replace')}")
        return stdout.decode()


class Package:
    """One package made: its file in the folder and its row, as the tree
    that made it read the row."""

    def __init__(self, rows, row, folder, epoch):
        self.rows, self.row, self.epoch = rows, row, epoch
        self.path = os.path.join(folder, row["file"])
        self.name, self.folder = row["file"], row["folder"]
        self.names = {"version": row["version"], "release": row.get("release", "")}

    def holds(self):
        """{path in the package: kind} by its row."""
        return dict(self.row["holds"])


def packages_of(options, format_name):
    """Every package of the format that was made."""
    found = [Package(options.rows, row, options.folder, options.source_date_epoch)
             for row in options.rows["packages"] if row["format"] == format_name]
    if not found:
        raise Skip(f"no package of the {format_name} row in {options.folder}")
    return found


def runner_for(package):
    """What runs the package's program here: nothing for this machine's,
    qemu-user for another Linux processor's (the cross presets name it),
    Wine for Windows'."""
    if package.row["format"] == "zip":
        wine = os.path.join(SOURCES, "tests", "wine")
        subprocess.run([wine, "--server"], stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=120)
        return [wine]
    with open(os.path.join(SOURCES, "CMakePresets.json")) as presets:
        for preset in json.load(presets)["configurePresets"]:
            variables = preset.get("cacheVariables", {})
            if preset["name"] == package.row["preset"] and "KORVELIX_QEMU" in variables and \
                    variables.get("KORVELIX_TOOL_RUNS_NATIVELY") != "ON":
                return [variables["KORVELIX_QEMU"]]
    return []


def run_failures(package, program):
    """The row's run of the program: the words after its name, the list
    they ask for, and nothing else."""
    words = package.row["run"].split()
    named = re.split(r"[\\/]", words[0])[-1]
    failures = []
    if named + (".exe" if program.endswith(".exe") else "") != os.path.basename(program):
        failures.append(f"the row runs {words[0]}, not the package's {os.path.basename(program)}")
    arguments = words[1:]
    command = runner_for(package) + [program, *arguments]
    with Started(argv=command, shown=" ".join([named, *arguments]), stdout=subprocess.PIPE,
                 stderr=subprocess.PIPE) as started:
        got = (*started.communicate(), started.wait())
    expected = (listing(arguments[0].upper().encode(), int(arguments[1])), b"", 0)
    return failures + [f"{named} {' '.join(arguments)}: {account}"
                       for account in differences(got, expected)]


def content_failures(package, files, scratch):
    """Each file's bytes against its source; the program run and checked."""
    failures = []
    for path, kind in package.holds().items():
        data = files.get(path)
        if data is None:
            continue
        source_kind = kind.removesuffix(", compressed")
        if source_kind != kind:
            # gzip -9n: no name (FLG bit 3), no time (MTIME), the best level (XFL 2).
            if data[3] & 0x08 or data[4:8] != bytes(4) or data[8] != 2:
                failures.append(f"{path} is not compressed as gzip -9n does")
            data = gzip.decompress(data)
        if source_kind == "program":
            program = os.path.join(scratch, os.path.basename(path))
            with open(program, "wb") as copy:
                copy.write(data)
            os.chmod(program, 0o755)
            failures += run_failures(package, program)
            failures += executable_failures(package, program)
        elif source_kind == "copyright":
            with open(os.path.join(SOURCES, "LICENSE"), "rb") as licence:
                first = licence.read().split(b"\n\nPermission", 1)[1].split(b"\n", 1)[0]
            if b"License: Expat" not in data or first not in data:
                failures.append(f"{path} does not carry LICENSE's licence")
        elif source_kind not in MADE_BY_THE_BUILD:
            with open(os.path.join(SOURCES, SOURCE_OF[source_kind]), "rb") as source:
                if source.read() != data:
                    failures.append(f"{path} differs from {SOURCE_OF[source_kind]}")
    return failures


def executable_failures(package, program):
    """A Linux package's korvelix: the static one, stripped, for the .tar.gz
    and the .rpm (it needs no library and carries no symbols); the
    hardened dynamic one for the .deb."""
    if package.row["format"] == "zip":
        return []
    if package.row["format"] == "deb":
        hardening = subprocess.run(["sh", os.path.join(SOURCES, "release", "checks",
                                                       "dynamic_hardening.sh"), program],
                                   capture_output=True, text=True, timeout=120)
        if hardening.returncode == 77:
            raise Skip(hardening.stdout.strip())
        return [f"{package.name}'s korvelix is not hardened:\n{hardening.stdout}"
                ] if hardening.returncode else []
    needs("readelf")
    segments = output(["readelf", "-l", "-W", program])
    sections = output(["readelf", "-S", "-W", program])
    return ([f"{package.name}'s korvelix names a program interpreter: it is not static"]
            if "INTERP" in segments else []) + \
        ([f"{package.name}'s korvelix is not stripped"] if ".symtab" in sections else [])


def list_failures(what, got, expected):
    missing = sorted(set(expected) - set(got))
    extra = sorted(set(got) - set(expected))
    return ([f"{what} lacks {path}" for path in missing] +
            [f"{what} holds {path}, which its row does not" for path in extra])


def read_archive(package, _scratch):
    with tarfile.open(package.path) as archive:
        members = archive.getmembers()
        files = {m.name: archive.extractfile(m).read() for m in members if m.isfile()}
    failures = [f"{m.name} is outside the one folder {package.folder}/" for m in members
                if m.name != package.folder and not m.name.startswith(package.folder + "/")]
    failures += [f"{m.name} has mode {m.mode:o}, not 755: not every user can open it"
                 for m in members if m.isdir() and m.mode != 0o755]
    return files, failures


def read_zip(package, _scratch):
    with zipfile.ZipFile(package.path) as archive:
        files = {name: archive.read(name) for name in archive.namelist()
                 if not name.endswith("/")}
    failures = [f"{name} is outside the one folder {package.folder}/" for name in files
                if not name.startswith(package.folder + "/")]
    return files, failures


def read_deb(package, scratch):
    needs("dpkg-deb")
    contents = output(["dpkg-deb", "--contents", package.path]).splitlines()
    root = os.path.join(scratch, "root")
    output(["dpkg-deb", "-x", package.path, root])
    files = {}
    for line in contents:
        path = line.split()[-1].removeprefix(".")
        if not line.startswith("d"):
            with open(root + path, "rb") as file:
                files[path] = file.read()
    failures = [f"{line.split()[-1]} is {line.split()[0]}, not drwxr-xr-x" for line in contents
                if line.startswith("d") and not line.startswith("drwxr-xr-x ")]
    return files, failures + deb_field_failures(package)


def deb_field_failures(package):
    fields, name = {}, None
    for line in output(["dpkg-deb", "--field", package.path]).splitlines():
        if line.startswith(" ") and name:
            fields[name] += "\n" + line
        else:
            name, _, value = line.partition(": ")
            fields[name] = value
    failures = [f"field {name} is {fields.get(name)!r}, not {value!r}" for name, value in
                {"Package": "korvelix", "Version": package.names["version"], "Section": "net",
                 "Maintainer": package.rows["maintainer"]}.items() if fields.get(name) != value]
    if "libc6 (>= " not in fields.get("Depends", ""):
        failures.append(f"Depends names no libc6 version: {fields.get('Depends')!r}")
    summary, _, long_description = fields.get("Description", "").partition("\n")
    if summary != package.rows["summary"] or not long_description.strip():
        failures.append(f"the Description is not the rows' summary and description: {summary!r}")
    return failures


def run_rpm(command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=120,
                          env=dict(os.environ, LC_ALL="C"))
    said = [line.strip() for line in (done.stdout + done.stderr).splitlines()
            if line.strip() and line not in DEBIAN_RPM_NOTICE]
    return done.returncode, done.stdout, " / ".join(said)


def rpm_query(package, form):
    status, stdout, said = run_rpm(["rpm", "-qp", "--qf", form, package.path])
    if status != 0:
        raise RuntimeError(f"rpm -qp --qf {form!r} failed: {said}")
    return stdout


def read_rpm(package, scratch):
    """The .rpm installed into an empty root, as root: its header, its files
    and folders, and its erasure."""
    needs("rpm")
    if os.geteuid() != 0:
        raise Skip("the install trial needs root (rpm --root changes root)")
    failures = rpm_header_failures(package)
    root = os.path.join(scratch, "root")
    rpm = ["rpm", "--root", root, "--dbpath", "/var/lib/rpm"]
    for step in (["--initdb"], ["-i", "--nodeps", package.path]):
        status, _, said = run_rpm(rpm + step)
        if status != 0:
            return {}, failures + [f"rpm {' '.join(step)}: status {status}: {said}"]
    files = {}
    for folder, _, names in os.walk(os.path.join(root, "usr")):
        for name in names:
            with open(os.path.join(folder, name), "rb") as file:
                files["/" + os.path.relpath(os.path.join(folder, name), root)] = file.read()
    owned = rpm_owned_folders(package)
    for step in (["-V", "korvelix"], ["-e", "korvelix"]):
        status, _, said = run_rpm(rpm + step)
        if status != 0:
            failures.append(f"rpm {' '.join(step)}: status {status}: {said}")
    left = [path for path in [*files, *owned] if os.path.exists(root + path)]
    if left:
        failures.append(f"rpm -e left {left}")
    return files, failures


def rpm_owned_folders(package):
    """The folders the .rpm owns: those named after it; the rest are the
    system's (Fedora's filesystem package)."""
    return sorted({os.path.dirname(path) for path in package.holds()
                   if os.path.basename(os.path.dirname(path)) == "korvelix"})


def rpm_header_failures(package):
    failures = []
    epoch = package.epoch
    wanted = {"NAME": "korvelix", "VERSION": package.names["version"],
              "RELEASE": package.names["release"], "LICENSE": "MIT",
              "PAYLOADCOMPRESSOR": "gzip", "BUILDTIME": epoch,
              "PACKAGER": package.rows["maintainer"]}
    for tag, value in wanted.items():
        got = rpm_query(package, f"%{{{tag}}}")
        if got != value:
            failures.append(f"{tag} is {got!r}, not {value!r}")
    summary = rpm_query(package, "%{SUMMARY}")
    if summary.lower() != package.rows["summary"].lower() or not summary[:1].isupper():
        failures.append(f"Summary {summary!r} is not the rows' summary, capitalised")
    description = rpm_query(package, "%{DESCRIPTION}")
    if len(description.split()) < 10 or any(text in description for text in PLACEHOLDERS):
        failures.append(f"Description {description!r} does not say what the tool does")
    latest = rpm_query(package, "[%{CHANGELOGNAME}\n]").split("\n")[0]
    if not latest.endswith(f" - {package.names['version']}-{package.names['release']}"):
        failures.append(f"the latest %changelog entry is not for this version: {latest!r}")
    requires = [line for line in rpm_query(package, "[%{REQUIRENAME}\n]").splitlines()
                if not line.startswith("rpmlib(")]
    if requires:
        failures.append(f"Requires beyond rpmlib(): {requires}, though the executable is static")
    # Made reproducibly: no date but SOURCE_DATE_EPOCH's, no host's name.
    dated = [line for line in rpm_query(package, "[%{FILEMTIMES} %{FILENAMES}\n]").splitlines()
             if line.split()[0] != epoch]
    if dated:
        failures.append(f"files not dated {epoch}: {dated}")
    if rpm_query(package, "%{BUILDHOST}") in (socket.gethostname(), socket.getfqdn()):
        failures.append("Build Host is this machine's name")
    # Root's, the program executable, the licence marked %license, the
    # page and the README %doc by their folders, and the folders it owns.
    expected = [f"{folder} drwxr-xr-x - root:root" for folder in rpm_owned_folders(package)]
    for path, kind in package.holds().items():
        mode = "-rwxr-xr-x" if kind == "program" else "-rw-r--r--"
        flags = "l" if kind == "licence" else ("d" if path.startswith(("/usr/share/doc/",
                                                                        "/usr/share/man/")) else "-")
        expected.append(f"{path} {mode} {flags} root:root")
    files = [" ".join(field or "-" for field in line.split("\t")) for line in
             rpm_query(package, "[%{FILENAMES}\t%{FILEMODES:perms}\t%{FILEFLAGS:fflags}\t"
                                "%{FILEUSERNAME}:%{FILEGROUPNAME}\n]").splitlines()]
    return failures + list_failures(package.name, files, expected)


def read_npm(package, scratch):
    """The npm tarball: its files under package/, the command alone
    executable, every time npm's fixed one; its manifest's name, version,
    command and Node.js; then installed by npm offline into an empty prefix,
    and its command run as the row says."""
    needs("npm")
    with tarfile.open(package.path) as archive:
        members = archive.getmembers()
        files = {m.name: archive.extractfile(m).read() for m in members if m.isfile()}
    failures = [f"{m.name} is outside the folder package/" for m in members
                if not m.name.startswith("package/")]
    command = next((path for path, kind in package.holds().items() if kind == "npm command"), "")
    failures += [f"{m.name} has mode {m.mode:o}, not {0o755 if m.name == command else 0o644:o}"
                 for m in members if m.mode != (0o755 if m.name == command else 0o644)]
    if len({m.mtime for m in members}) > 1:
        failures.append("its files have different times: the tarball tells when it was made")
    manifest = json.loads(files.get("package/package.json", b"{}"))
    expected = {"name": "korvelix", "bin": {"korvelix": command.removeprefix("package/")},
                "license": "MIT", "engines": {"node": ">=20"}}
    failures += [f"package.json gives {key} {manifest.get(key)!r}, not {value!r}"
                 for key, value in expected.items() if manifest.get(key) != value]
    if not manifest.get("version", "").startswith(package.names["version"] + "."):
        failures.append(f"package.json gives version {manifest.get('version')!r}, not "
                        f"{package.names['version']} in npm's three numbers")
    if not files.get("package/korvelix.wasm", b"").startswith(b"\0asm"):
        failures.append("package/korvelix.wasm is no WebAssembly module")
    prefix = os.path.join(scratch, "prefix")
    installed = subprocess.run(
        ["npm", "install", "-g", "--offline", "--no-audit", "--no-fund", "--prefix", prefix,
         "--cache", os.path.join(scratch, "cache"), package.path],
        capture_output=True, text=True, timeout=120, cwd=scratch)
    if installed.returncode != 0:
        return files, failures + [f"{package.row['install']} failed: {installed.stderr}"]
    return files, failures + run_failures(package, os.path.join(prefix, "bin", "korvelix"))


def read_page(package, _scratch):
    """The web page, one file: HTML whose Content-Security-Policy lets it
    fetch nothing, with the module inside and the link that saves the
    output; the browser test (wasm/web/test_page.js) runs it."""
    with open(package.path, "rb") as page:
        data = page.read()
    text = data.decode("utf-8", errors="replace")
    policy = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)"', text)
    failures = []
    if not text.startswith("<!DOCTYPE html>"):
        failures.append(f"{package.name} does not begin as an HTML page")
    if not policy or "default-src 'none'" not in policy[1].split(";")[0]:
        failures.append(f"{package.name} has no policy that forbids every request by default")
    if not re.search(r'<a [^>]*download="filters\.ctl"', text):
        failures.append(f"{package.name} has no link that saves filters.ctl")
    # A module's first 8 bytes, \0asm and version 1, begin its base64 with these 10.
    if base64.b64encode(b"\0asm\1\0\0\0")[:10].decode() not in text:
        failures.append(f"{package.name} holds no WebAssembly module")
    return {package.name: data}, failures


READERS = {"archive": read_archive, "zip": read_zip, "deb": read_deb, "rpm": read_rpm,
           "npm": read_npm, "page": read_page}


def check_row(options, format_name):
    if format_name not in READERS:
        return [f"no check here reads a package of the {format_name} row"]
    failures = []
    for package in packages_of(options, format_name):
        with tempfile.TemporaryDirectory() as scratch:
            files, found = READERS[format_name](package, scratch)
            failures += found
            failures += list_failures(package.name, files, package.holds())
            failures += content_failures(package, files, scratch)
        print(f"{package.name}: checked against its row")
    return failures


def check_lintian(options):
    """Lintian on the .deb: no error. Its warnings and notes are shown."""
    needs("lintian")
    failures = []
    for package in packages_of(options, "deb"):
        done = subprocess.run(["lintian", "--display-info", package.path], capture_output=True,
                              text=True, timeout=300)
        print(done.stdout, end="")
        errors = [line for line in done.stdout.splitlines() if line.startswith("E:")]
        if done.returncode not in (0, 2) and not errors:
            failures.append(f"lintian itself failed with status {done.returncode}: "
                            f"{done.stderr.strip()}")
        failures += [f"lintian: {line}" for line in errors]
    return failures


def check_rpmlint(options):
    """rpmlint on the .rpm, with the project's configuration alone: no error."""
    needs("rpmlint")
    config = os.path.join(SOURCES, "release", "checks", "rpmlint.toml")
    failures = []
    for package in packages_of(options, "rpm"):
        done = subprocess.run(["rpmlint", "-c", config, package.path], capture_output=True,
                              text=True, timeout=300,
                              env=dict(os.environ, LC_ALL="C", CONFIG_DISABLE_AUTOLOADING="1"))
        print(done.stdout + done.stderr, end="")
        if config not in done.stdout.split("checks:")[0]:
            failures.append(f"rpmlint did not read {config}")
        summary = re.search(r"(\d+) errors?, (\d+) warnings?", done.stdout)
        if done.returncode != 0 or not summary or summary[1] != "0":
            failures.append(f"rpmlint finds errors in {package.name} (status {done.returncode})")
    return failures


def check_sums(options):
    """The folder holds a package for each preset of each row and
    SHA256SUMS, which `sha256sum -c` reads there and names each in."""
    failures = []
    made = []
    for format_name in sorted({row["format"] for row in options.rows["packages"]}):
        found = packages_of(options, format_name)
        presets = sorted(package.row["preset"] for package in found)
        if presets != sorted(found[0].row["presets"]):
            failures.append(f"the {format_name} row's packages were made by {presets}, not "
                            f"one by each of {found[0].row['presets']}")
        made += [package.name for package in found]
    listed = sorted(os.listdir(options.folder))
    failures += list_failures(options.folder, listed, sorted(made + ["SHA256SUMS"]))
    with open(os.path.join(options.folder, "SHA256SUMS")) as sums:
        named = [line.split(None, 1)[1].strip().lstrip("*") for line in sums if line.strip()]
    failures += list_failures("SHA256SUMS", named, made)
    for name in made:
        with open(os.path.join(options.folder, name), "rb") as package:
            digest = hashlib.sha256(package.read()).hexdigest()
        print(f"{digest}  {name}")
    done = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=options.folder,
                          capture_output=True, text=True, timeout=120)
    print(done.stdout, end="")
    if done.returncode != 0:
        failures.append(f"sha256sum -c SHA256SUMS: {done.stdout}{done.stderr}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check")
    parser.add_argument("folder")
    parser.add_argument("gathered")
    parser.add_argument("--source-date-epoch")
    options = parser.parse_args()
    with open(options.gathered, encoding="utf-8") as rows:
        options.rows = json.load(rows)
    checks = {"lintian": check_lintian, "rpmlint": check_rpmlint, "sums": check_sums}
    try:
        if options.check in checks:
            failures = checks[options.check](options)
        else:
            failures = check_row(options, options.check)
    except Skip as reason:
        print(f"skipped: {reason}")
        return 77
    except RuntimeError as error:
        failures = [str(error)]
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
