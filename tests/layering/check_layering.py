#!/usr/bin/env python3
"""Checks that the lower layers of the source tree never reach up into the application.

The lower layers are kelbo/ (the framework) and core/ (the list-model toolkit); the application
is app/ with its QML modules under qml/. Fails (exit status 1, one line per finding) when

- a source or header under a lower layer includes a file of the application: each include is
  resolved as the compiler does, first next to the including file for the quoted form, then
  along the include folders of the lower layers' targets; an include found nowhere there but
  matching an application header counts too;
- a target made under a lower layer links a target of the application, directly or through
  other targets;
- such a target takes an application folder among its include folders, directly or from the
  targets it links.

The targets come from the table CMake writes at configure time (tests/layering/CMakeLists.txt).
"""

import argparse
import os
import re
import sys

LOWER_LAYERS = ("kelbo", "core")
APPLICATION = ("app", "qml")
SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".cpp", ".cc", ".cxx", ".c", ".inl")
BUILD_FOLDER = re.compile(r"^build")
# #include "x" / #include <x>, and the headers moc is told to include.
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]|Q_MOC_INCLUDE\(\s*([<"])([^>"]+)[>"]')
# A generator expression around a value, such as $<BUILD_INTERFACE:/some/folder>.
WRAPPED = re.compile(r"^\$<[A-Z_]+:(.*)>$")


class Target:
    def __init__(self, line):
        fields = line.rstrip("\n").split("|")
        if len(fields) != 5:
            raise ValueError("malformed target line: " + line)
        self.name, self.source_dir = fields[0], os.path.realpath(fields[1])
        self.links = [name for name in fields[2].split(";") if name]
        self.includes = plain_folders(fields[3])
        self.interface_includes = plain_folders(fields[4])


def plain_folders(value):
    folders = []
    for item in value.split(";"):
        while WRAPPED.match(item):
            item = WRAPPED.match(item).group(1)
        # Conditions that only a generator evaluates are no plain folder.
        if item and "$<" not in item:
            folders.append(os.path.realpath(item))
    return folders


def under(path, root, tops):
    rel = os.path.relpath(path, root)
    return rel.split(os.sep)[0] in tops and not rel.startswith("..")


def read_targets(path):
    with open(path, encoding="utf-8") as table:
        targets = [Target(line) for line in table if line.strip()]
    return {target.name: target for target in targets}


def reachable(target, targets):
    """The targets `target` links, directly or through others, each once."""
    seen, stack = [], list(target.links)
    while stack:
        name = stack.pop()
        if name in seen or name not in targets:
            continue
        seen.append(name)
        stack.extend(targets[name].links)
    return seen


def check_targets(root, targets):
    """Findings about links and include folders, and the include folders the lower layers see."""
    findings, folders = [], []
    lower = [t for t in targets.values() if under(t.source_dir, root, LOWER_LAYERS)]
    for target in lower:
        linked = reachable(target, targets)
        for name in linked:
            if under(targets[name].source_dir, root, APPLICATION):
                findings.append("target %s (%s) links the application's target %s (%s)" % (
                    target.name, os.path.relpath(target.source_dir, root), name,
                    os.path.relpath(targets[name].source_dir, root)))
        seen = target.includes + target.interface_includes
        for name in linked:
            seen += targets[name].interface_includes
        for folder in seen:
            if under(folder, root, APPLICATION):
                findings.append("target %s (%s) has the application's folder %s among its include "
                                "folders" % (target.name, os.path.relpath(target.source_dir, root),
                                             os.path.relpath(folder, root)))
            if folder not in folders:
                folders.append(folder)
    return findings, folders


def source_files(root, tops):
    for top in tops:
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders[:] = sorted(d for d in subfolders if not BUILD_FOLDER.match(d))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def resolve(name, quoted, including_file, folders):
    candidates = [os.path.dirname(including_file)] if quoted else []
    for folder in candidates + folders:
        path = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(path):
            return path
    return None


def check_includes(root, folders):
    findings = []
    app_headers = list(source_files(root, APPLICATION))
    for path in source_files(root, LOWER_LAYERS):
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.search(line)
                if not match:
                    continue
                delimiter = match.group(1) or match.group(3)
                name = match.group(2) or match.group(4)
                found = resolve(name, delimiter == '"', path, folders)
                if found is None:
                    suffix = os.sep + os.path.normpath(name)
                    matches = [h for h in app_headers if h.endswith(suffix)]
                    found = matches[0] if matches else None
                if found and under(found, root, APPLICATION):
                    findings.append("%s:%d includes %s, which is the application's %s" % (
                        os.path.relpath(path, root), number, name, os.path.relpath(found, root)))
    return findings


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the project's source folder")
    parser.add_argument("--targets", required=True, help="the target table CMake wrote")
    args = parser.parse_args()
    root = os.path.realpath(args.source)
    targets = read_targets(args.targets)
    if not any(under(t.source_dir, root, LOWER_LAYERS) for t in targets.values()):
        print("no target of kelbo/ or core/ in %s: the table is not this project's" % args.targets)
        return 1
    findings, folders = check_targets(root, targets)
    findings += check_includes(root, folders)
    for finding in findings:
        print(finding)
    if findings:
        print("%d upward dependencies from kelbo/ or core/ into the application" % len(findings))
        return 1
    print("kelbo/ and core/ depend on nothing of the application")
    return 0


if __name__ == "__main__":
    sys.exit(main())
