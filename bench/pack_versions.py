#!/usr/bin/env python3
"""Builds for checking a pack against a new version of a mod, from real compiled classes.

  pair OUT [--limit N] [--seed S]
      OUT/en: the first N class files of the JDK's java.base (all when N is 0), as a mod's
      original build; OUT/zh: the same with the user texts of a third of them rewritten into
      Chinese, as its translated build.
  new PACK EN NEW EXPECT [--seed S]
      NEW: a new version of the build EN, made with the pack PACK (extracted from EN and its
      translation) in view: in some classes one text is reworded (a character added), in some
      one text is replaced by an unrelated one, and some class files are renamed (their texts
      move). Each changed text is re-encoded in its constant pool with its new length. EXPECT
      gets, as JSON, what a check of PACK against NEW must say of the entries concerned:
      {"section\\u0000key": {"status", "classes", "near"?}}, classes relative to NEW.
"""

import argparse
import glob
import json
import os
import random
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_data  # noqa: E402


def read_pack(path):
    """The pack's sections as [(name, [(key, value)])], lines split at the first "="."""
    sections = []
    with open(path, "rb") as f:
        for line in f.read().decode("utf-8").split("\r\n"):
            if line.startswith("[") and line.endswith("]"):
                sections.append((line[1:-1], []))
            elif "=" in line:
                key, _, value = line.partition("=")
                sections[-1][1].append((key, value))
    return sections


def class_files(root):
    found = {}
    for base, _, files in os.walk(root):
        for name in files:
            if name.endswith(".class"):
                found.setdefault(name.lower(), []).append(os.path.join(base, name))
    return found


def replace_text(data, old, new):
    """The class with the user-text entry `old` (UTF-8 bytes) holding `new` instead."""
    for start, end in make_data.user_text_entries(data):
        if data[start + 3:end] == old:
            out = data[:start] + b"\x01" + struct.pack(">H", len(new)) + new + data[end:]
            make_data.check_class(out)
            return out
    return None


def pair(args):
    jmods = args.jmods or sorted(glob.glob("/usr/lib/jvm/*17*/jmods"))[0]
    make_data.MODULES = ["java.base"]
    classes = make_data.load_classes(jmods)
    if args.limit:
        classes = classes[: args.limit]
    rng = random.Random(args.seed)
    shutil.rmtree(args.out, ignore_errors=True)
    for index, (name, data) in enumerate(classes):
        make_data.write_file(os.path.join(args.out, "en", name), data)
        if index % 3 == 0:
            try:
                if make_data.user_text_entries(data):
                    data = make_data.rewrite_user_texts(data, rng)
            except (make_data.ClassFormatError, struct.error):
                pass
        make_data.write_file(os.path.join(args.out, "zh", name), data)


def new(args):
    rng = random.Random(args.seed)
    shutil.rmtree(args.new, ignore_errors=True)
    shutil.copytree(args.en, args.new)
    files = class_files(args.new)
    everything = b"".join(open(p, "rb").read() for ps in files.values() for p in ps)
    expect = {}

    def unique(key):
        # A text found once in the whole build, in one class file of a name no other file has.
        return everything.count(key.encode("utf-8")) == 1

    sections = [(name, entries) for name, entries in read_pack(args.pack)
                if len(files.get(name.lower(), [])) == 1 and len(entries) >= 2
                and all(unique(key) for key, _ in entries)]
    rng.shuffle(sections)
    kinds = ["reworded", "replaced", "renamed"]
    for turn, (name, entries) in enumerate(sections[: 3 * args.each]):
        kind = kinds[turn % 3]
        path = files[name.lower()][0]
        relative = os.path.relpath(path, args.new)
        if kind == "renamed":
            moved = os.path.join(os.path.dirname(path), "Renamed" + name)
            os.rename(path, moved)
            for key, _ in entries:
                expect[name + "\0" + key] = {"status": "moved",
                                             "classes": [os.path.relpath(moved, args.new)]}
            continue
        key = entries[0][0]
        text = key + "!" if kind == "reworded" else "\u00a7" + "%08x" % rng.getrandbits(32)
        data = replace_text(open(path, "rb").read(), key.encode("utf-8"), text.encode("utf-8"))
        if data is None:
            continue
        open(path, "wb").write(data)
        expect[name + "\0" + key] = {"status": "gone", "classes": []}
        if kind == "reworded":
            expect[name + "\0" + key]["near"] = text
        for other, _ in entries[1:]:
            expect[name + "\0" + other] = {"status": "applies", "classes": [relative]}
    with open(args.expect, "w") as f:
        json.dump(expect, f, ensure_ascii=False, indent=1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("pair")
    p.add_argument("out")
    p.add_argument("--limit", type=int, default=0)
    p.add_argument("--seed", type=int, default=20240611)
    p.add_argument("--jmods")
    p = sub.add_parser("new")
    for name in ("pack", "en", "new", "expect"):
        p.add_argument(name)
    p.add_argument("--seed", type=int, default=20240611)
    p.add_argument("--each", type=int, default=4, help="classes of each kind of change")
    args = parser.parse_args()
    pair(args) if args.command == "pair" else new(args)


if __name__ == "__main__":
    main()
