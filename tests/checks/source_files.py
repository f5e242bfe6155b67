"""The project's own source files, for the checks that read every one.

In a git checkout: the tracked files, and the new ones not yet added that
.gitignore does not exclude (in CI's fresh clone, the same). In an unpacked
source archive, or where git is missing: every file under the source folder
outside what .gitignore names (the build folders, Python's caches) and the
hidden ones.
"""

import os
import shutil
import subprocess


def source_files(root, suffixes):
    """Paths relative to `root` of the files ending in one of `suffixes`, sorted."""
    if os.path.exists(os.path.join(root, ".git")) and shutil.which("git"):
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                                 "--exclude-standard"], capture_output=True, check=True,
                                timeout=60).stdout
        paths = {os.fsdecode(path) for path in listed.split(b"\0") if path}
    else:
        paths = set()
        for folder, subfolders, files in os.walk(root):
            subfolders[:] = [name for name in subfolders
                             if not name.startswith((".", "build")) and name != "__pycache__"]
            paths.update(os.path.relpath(os.path.join(folder, name), root) for name in files)
    # A tracked file deleted in the working tree is gone from the sources.
    return sorted(path for path in paths
                  if path.endswith(suffixes) and os.path.isfile(os.path.join(root, path)))
