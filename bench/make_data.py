#!/usr/bin/env python3
"""Makes the benchmark data from the JDK's own compiled classes, reproducibly from a seed.

Layout under the data folder (default /tmp/brenvik-bench):
  build1/      the classes of a few JDK modules, as a mod's original build
  build2/      the same tree with the user texts of a tenth of the classes rewritten into Chinese
  wide/        100,000 small class files in 400 folders (20 x 20)
  flat/        100,000 tiny class files in 400 folders of 250, named as inner classes are
               (p000/q0/C0$0.class ... p099/q3/C49$4.class): short names alike in their first
               characters, the listing's sorting at its hardest
  scan.class   55 MB (or just over) of whole class files end to end
  big1/Big.class, big2/Big.class
               two 300 MB (or just over) files of class files end to end that differ only in the middle
  jars/b1.jar, jars/b2.jar
               the first class files of build1 and build2, in path order, that make a jar of
               about 20 MB, packed alike (deflated, fixed dates); jars/u1, jars/u2 hold the same
               files unpacked
  many/m1.jar, many/m2.jar
               two jars of 200,000 small class files in 200 folders, a tenth of them with other
               texts in the second; many/u1, many/u2 hold the same files unpacked
  reworded/en/Reworded.class, reworded/zh/Reworded.class, reworded/new/Reworded.class
               one class of 4,000 of the JDK's messages in build1, its translation (the first
               1,000 in Chinese), and its next version with those 1,000 reworded: a pack of the
               pair has about 1,000 entries, nearly all gone from the new version, most with a
               likely new wording among the 4,000 texts
  stamp.json   the parameters the data was made with; when they match, nothing is made again
               (jars/, many/, reworded/ and flat/ have a stamp.json of their own)
"""

import argparse
import glob
import json
import os
import random
import shutil
import struct
import sys
import zipfile

FORMAT_VERSION = 3
MODULES = ["java.base", "java.desktop", "java.xml"]
WIDE_FILES = 100_000
WIDE_FANOUT = 20  # 20 folders of 20 folders: 400 leaf folders
WIDE_MAX_CLASS = 2048
SCAN_BYTES = 55_000_000
BIG_BYTES = 300 * 1024 * 1024
BIG_PATCHED_ENTRIES = 200
JAR_FORMAT_VERSION = 1
JAR_BYTES = 20_000_000
JAR_DATE = (2024, 6, 11, 0, 0, 0)
MANY_FORMAT_VERSION = 1
MANY_FILES = 200_000
MANY_FOLDERS = 200
FLAT_FORMAT_VERSION = 1
FLAT_OUTER, FLAT_INNER = 100, 4  # p000..p099, q0..q3: 400 folders
FLAT_CLASSES, FLAT_NESTED = 50, 5  # C0$0..C49$4: 250 files a folder
REWORDED_FORMAT_VERSION = 1
REWORDED_TEXTS = 4000
REWORDED_GONE = 1000

# Common Chinese characters; every one is three bytes in (modified) UTF-8.
CHINESE = (
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过"
    "子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体"
    "制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内"
    "数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提"
    "直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计"
    "别她手角期根论运农指几九区强放决西被干做必战先回则任取据处府研石头铁剑钻矿木板红宝金草"
)

# Attributes whose bodies refer to no CONSTANT_Utf8 entry (only to numbers or Class entries).
NO_UTF8_REFS = {
    b"LineNumberTable",
    b"StackMapTable",
    b"Exceptions",
    b"NestMembers",
    b"NestHost",
    b"PermittedSubclasses",
    b"BootstrapMethods",
    b"Code",  # handled on its own: the code array is skipped, the nested attributes are looked at
}

# Bytes that each constant-pool entry takes after its tag (Utf8 entries carry their own length).
CP_SIZES = {3: 4, 4: 4, 5: 8, 6: 8, 7: 2, 8: 2, 9: 4, 10: 4, 11: 4, 12: 4, 15: 3, 16: 2, 17: 4,
            18: 4, 19: 2, 20: 2}


class ClassFormatError(Exception):
    pass


def parse_pool(data):
    """Returns the pool entries as {index: (tag, start, end)} and the offset after the pool."""
    if data[:4] != b"\xca\xfe\xba\xbe":
        raise ClassFormatError("no magic")
    count = struct.unpack_from(">H", data, 8)[0]
    entries = {}
    pos = 10
    index = 1
    while index < count:
        tag = data[pos]
        if tag == 1:
            length = struct.unpack_from(">H", data, pos + 1)[0]
            end = pos + 3 + length
        elif tag in CP_SIZES:
            end = pos + 1 + CP_SIZES[tag]
        else:
            raise ClassFormatError(f"tag {tag} at {pos}")
        entries[index] = (tag, pos, end)
        pos = end
        index += 2 if tag in (5, 6) else 1
    return entries, pos


def walk_rest(data, pos, entries, refs):
    """Walks the class after its pool, adding to `refs` every index that may name a Utf8 entry
    other than through a String entry; returns the end offset (the file's size when well formed).
    """

    def utf8(index):
        tag, start, end = entries.get(index, (0, 0, 0))
        return data[start + 3:end] if tag == 1 else None

    def conservative(start, end):
        # Any two bytes may be an index: exclude them all rather than parse every attribute.
        for k in range(start, end - 1):
            refs.add((data[k] << 8) | data[k + 1])

    def attributes(pos):
        count = struct.unpack_from(">H", data, pos)[0]
        pos += 2
        for _ in range(count):
            name, length = struct.unpack_from(">HI", data, pos)
            refs.add(name)
            body = pos + 6
            pos = body + length
            kind = utf8(name)
            if kind == b"Code":
                code_length = struct.unpack_from(">I", data, body + 4)[0]
                after = body + 8 + code_length
                handlers = struct.unpack_from(">H", data, after)[0]
                if attributes(after + 2 + 8 * handlers) != pos:
                    raise ClassFormatError("Code attribute length")
            elif kind not in NO_UTF8_REFS:
                conservative(body, pos)
            if pos > len(data):
                raise ClassFormatError("attribute past the end")
        return pos

    pos += 6
    interfaces = struct.unpack_from(">H", data, pos)[0]
    pos += 2 + 2 * interfaces
    for _ in range(2):  # fields, then methods
        count = struct.unpack_from(">H", data, pos)[0]
        pos += 2
        for _ in range(count):
            _, name, descriptor = struct.unpack_from(">HHH", data, pos)
            refs.update((name, descriptor))
            pos = attributes(pos + 6)
    return attributes(pos)


def check_class(data):
    entries, pos = parse_pool(data)
    try:
        if walk_rest(data, pos, entries, set()) != len(data):
            raise ClassFormatError("trailing bytes")
    except struct.error as error:
        raise ClassFormatError(str(error))


def user_text_entries(data):
    """The pool entries of the user texts: Utf8 entries that String entries refer to and that
    nothing else in the class may use as a name, a descriptor or an attribute value."""
    entries, pos = parse_pool(data)
    strings, refs = set(), set()
    for tag, start, _ in entries.values():
        if tag == 8:
            strings.add(struct.unpack_from(">H", data, start + 1)[0])
        elif tag in (7, 16, 19, 20):
            refs.add(struct.unpack_from(">H", data, start + 1)[0])
        elif tag == 12:
            refs.update(struct.unpack_from(">HH", data, start + 1))
    if walk_rest(data, pos, entries, refs) != len(data):
        raise ClassFormatError("trailing bytes")
    chosen = sorted(i for i in strings - refs if i in entries and entries[i][0] == 1)
    return [(entries[i][1], entries[i][2]) for i in chosen]


def chinese_text(rng, old_bytes):
    """A Chinese text whose encoded length differs from `old_bytes`."""
    count = rng.randint(1, max(2, old_bytes // 2 + 3))
    if 3 * count == old_bytes:
        count += 1
    count = min(count, 21000)  # stays within the 65535-byte limit of an entry
    return "".join(rng.choice(CHINESE) for _ in range(count)).encode("utf-8")


def rewrite_user_texts(data, rng):
    """The class with every user text replaced; the rest of the bytes stay as they were."""
    out = bytearray()
    last = 0
    for start, end in user_text_entries(data):
        text = chinese_text(rng, end - start - 3)
        out += data[last:start]
        out += b"\x01" + struct.pack(">H", len(text)) + text
        last = end
    out += data[last:]
    return bytes(out)


def load_classes(jmods):
    classes = []
    for module in MODULES:
        with zipfile.ZipFile(os.path.join(jmods, module + ".jmod")) as archive:
            for info in sorted(archive.infolist(), key=lambda i: i.filename):
                name = info.filename
                if name.startswith("classes/") and name.endswith(".class"):
                    classes.append((name[len("classes/"):], archive.read(info)))
    return classes


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_builds(out, classes, rng):
    candidates = []
    for index, (_, data) in enumerate(classes):
        try:
            if user_text_entries(data):
                candidates.append(index)
        except (ClassFormatError, struct.error):
            pass
    changed = set(rng.sample(candidates, round(len(classes) / 10)))
    for index, (name, data) in enumerate(classes):
        write_file(os.path.join(out, "build1", name), data)
        if index in changed:
            data = rewrite_user_texts(data, rng)
            check_class(data)
        write_file(os.path.join(out, "build2", name), data)
    return len(changed)


def make_wide(out, classes, rng):
    small = [(name, data) for name, data in classes if len(data) <= WIDE_MAX_CLASS]
    per_folder = WIDE_FILES // (WIDE_FANOUT * WIDE_FANOUT)
    for outer in range(WIDE_FANOUT):
        for inner in range(WIDE_FANOUT):
            folder = os.path.join(out, "wide", f"p{outer:02d}", f"q{inner:02d}")
            os.makedirs(folder)
            for k in range(per_folder):
                name, data = rng.choice(small)
                base = os.path.basename(name)[: -len(".class")]
                with open(os.path.join(folder, f"{base}_{k}.class"), "wb") as f:
                    f.write(data)


def concatenated(classes, rng, size):
    """Whole classes in a shuffled order, the list repeated as needed, until `size` bytes or
    just over."""
    order = [data for _, data in classes]
    rng.shuffle(order)
    parts, total = [], 0
    while total < size:
        data = order[len(parts) % len(order)]
        parts.append(data)
        total += len(data)
    return b"".join(parts)


def swap_case_near(data, middle, entries):
    """Swaps the letter case of the first `entries` ASCII Utf8-like runs after `middle`, so the
    two big files have the same size and the same candidate count but differ there."""
    patched = bytearray(data)
    pos, done = middle, 0
    while done < entries:
        pos = patched.index(b"\x01\x00", pos)
        length = patched[pos + 2]
        text = bytes(patched[pos + 3:pos + 3 + length])
        if length >= 4 and text.isalpha() and text.isascii():
            patched[pos + 3:pos + 3 + length] = text.swapcase()
            done += 1
        pos += 3
    return bytes(patched)


def make_big(out, classes, rng):
    blob = concatenated(classes, rng, BIG_BYTES)
    write_file(os.path.join(out, "big1", "Big.class"), blob)
    write_file(os.path.join(out, "big2", "Big.class"),
               swap_case_near(blob, len(blob) // 2, BIG_PATCHED_ENTRIES))


def tree_files(folder):
    """The files below `folder` as relative paths, in path order."""
    found = []
    for base, dirs, files in os.walk(folder):
        dirs.sort()
        found += [os.path.relpath(os.path.join(base, f), folder) for f in sorted(files)]
    return found


def jar_entry(name, data, z):
    """Writes one entry as a build tool would, with a fixed date so the jar is the same each time."""
    info = zipfile.ZipInfo(name, JAR_DATE)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = (0o40755 if name.endswith("/") else 0o644) << 16
    z.writestr(info, data)


def fresh_folder(folder, params, what):
    """True after emptying `folder` when its stamp was made with other parameters (or none)."""
    stamp = os.path.join(folder, "stamp.json")
    if os.path.exists(stamp):
        with open(stamp) as f:
            if json.load(f).get("params") == params:
                print(f"{what} in {folder} are up to date")
                return False
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    return True


def make_jars(out, main_params):
    folder = os.path.join(out, "jars")
    params = {"version": JAR_FORMAT_VERSION, "bytes": JAR_BYTES, "data": main_params}
    stamp = os.path.join(folder, "stamp.json")
    if not fresh_folder(folder, params, "jars"):
        return
    count = 0
    written = set()
    with zipfile.ZipFile(os.path.join(folder, "b1.jar"), "w") as z1, \
            zipfile.ZipFile(os.path.join(folder, "b2.jar"), "w") as z2:
        for name in tree_files(os.path.join(out, "build1")):
            parts = name.split("/")[:-1]
            for depth in range(1, len(parts) + 1):
                entry = "/".join(parts[:depth]) + "/"
                if entry not in written:
                    written.add(entry)
                    jar_entry(entry, b"", z1)
                    jar_entry(entry, b"", z2)
            for z, build, unpacked in ((z1, "build1", "u1"), (z2, "build2", "u2")):
                with open(os.path.join(out, build, name), "rb") as f:
                    data = f.read()
                jar_entry(name, data, z)
                write_file(os.path.join(folder, unpacked, name), data)
            count += 1
            if z1.fp.tell() >= JAR_BYTES:
                break
    print(f"jars: {count} class files, {os.path.getsize(os.path.join(folder, 'b1.jar'))} bytes "
          f"and {os.path.getsize(os.path.join(folder, 'b2.jar'))} bytes")
    with open(stamp, "w") as f:
        json.dump({"params": params, "count": count}, f)


def small_class(texts):
    """A small class-like file: the magic number and version, then one UTF-8 entry per text."""
    out = bytearray(b"\xca\xfe\xba\xbe\x00\x00\x00\x3d")
    for text in texts:
        data = text.encode()
        out += b"\x01" + struct.pack(">H", len(data)) + data
    return bytes(out)


def make_many(out):
    """Jars of many small entries, and the same unpacked: what mods with generated classes ship."""
    folder = os.path.join(out, "many")
    params = {"version": MANY_FORMAT_VERSION, "files": MANY_FILES, "folders": MANY_FOLDERS}
    stamp = os.path.join(folder, "stamp.json")
    if not fresh_folder(folder, params, "many-entry jars"):
        return
    per_folder = MANY_FILES // MANY_FOLDERS
    with zipfile.ZipFile(os.path.join(folder, "m1.jar"), "w") as z1, \
            zipfile.ZipFile(os.path.join(folder, "m2.jar"), "w") as z2:
        for i in range(MANY_FILES):
            name = f"gen/p{i // per_folder:03d}/Block{i:06d}.class"
            one = small_class(["Block", f"block.gen.{i}", f"Generated block {i}", "(I)V"])
            two = small_class(["Block", f"block.gen.{i}", f"生成的方块 {i}", "(I)V"]) \
                if i % 10 == 0 else one
            for z, unpacked, data in ((z1, "u1", one), (z2, "u2", two)):
                jar_entry(name, data, z)
                write_file(os.path.join(folder, unpacked, name), data)
    print(f"many: {MANY_FILES} class files in {MANY_FOLDERS} folders, "
          f"{os.path.getsize(os.path.join(folder, 'm1.jar'))} bytes a jar")
    with open(stamp, "w") as f:
        json.dump({"params": params}, f)


def make_flat(out):
    """A wide tree of tiny class files with short, alike names."""
    folder = os.path.join(out, "flat")
    params = {"version": FLAT_FORMAT_VERSION, "outer": FLAT_OUTER, "inner": FLAT_INNER,
              "classes": FLAT_CLASSES, "nested": FLAT_NESTED}
    if not fresh_folder(folder, params, "flat tree"):
        return
    data = small_class(["Generated"])
    for outer in range(FLAT_OUTER):
        for inner in range(FLAT_INNER):
            leaf = os.path.join(folder, f"p{outer:03d}", f"q{inner}")
            os.makedirs(leaf)
            for c in range(FLAT_CLASSES):
                for n in range(FLAT_NESTED):
                    with open(os.path.join(leaf, f"C{c}${n}.class"), "wb") as f:
                        f.write(data)
    count = FLAT_OUTER * FLAT_INNER * FLAT_CLASSES * FLAT_NESTED
    print(f"flat: {count} class files in {FLAT_OUTER * FLAT_INNER} folders")
    with open(os.path.join(folder, "stamp.json"), "w") as f:
        json.dump({"params": params}, f)


def make_reworded(out):
    """One class with many texts, a thousand of them reworded in its next version: the JDK's own
    messages of build1, each with a word added, and a word or two of each of the thousand replaced
    by another of theirs."""
    folder = os.path.join(out, "reworded")
    params = {"version": REWORDED_FORMAT_VERSION, "texts": REWORDED_TEXTS,
              "gone": REWORDED_GONE}
    stamp = os.path.join(folder, "stamp.json")
    if not fresh_folder(folder, params, "reworded class"):
        return
    texts, seen = [], set()
    for path in tree_files(os.path.join(out, "build1")):
        with open(os.path.join(out, "build1", path), "rb") as f:
            data = f.read()
        for start, end in user_text_entries(data):
            try:
                text = data[start + 3:end].decode("utf-8")
            except UnicodeDecodeError:
                continue
            if (" " in text and 15 <= len(text) <= 150 and text not in seen
                    and all(c.isalnum() and c.isascii() or c in " ,'-" for c in text[:-1])
                    and not text.startswith(" ") and (text[-1].isalnum() or text[-1] in ".!?")):
                seen.add(text)
                texts.append(text)
        if len(texts) >= REWORDED_TEXTS:
            break
    texts = texts[:REWORDED_TEXTS]
    rng = random.Random(REWORDED_TEXTS)
    rng.shuffle(texts)
    words = sorted({w for t in texts for w in t.split(" ") if w.isalpha()})
    # A word more at the end of each, so that no other class file of the build holds the text and
    # its entry is gone rather than moved.
    texts = [f"{t} {rng.choice(words)}" for t in texts]
    seen = set(texts)

    def reworded(text):
        parts = text.split(" ")
        for _ in range(rng.randint(1, 2)):
            parts[rng.randrange(len(parts))] = rng.choice(words)
        return " ".join(parts)

    gone = texts[:REWORDED_GONE]
    translated = ["".join(rng.choice(CHINESE) for _ in range(len(t) // 3 + 2)) for t in gone]
    newer = []
    for text in gone:
        changed = reworded(text)
        while changed in seen:
            changed = reworded(text)
        newer.append(changed)
    rest = texts[REWORDED_GONE:]
    for name, version in (("en", texts), ("zh", translated + rest), ("new", newer + rest)):
        write_file(os.path.join(folder, name, "Reworded.class"), small_class(version))
    print(f"reworded: {len(texts)} texts, {len(gone)} reworded")
    with open(stamp, "w") as f:
        json.dump({"params": params}, f)


def parse_with_jmods(parser):
    """The arguments, with --jmods: the JDK's jmods folder, by default the JDK 17 one installed."""
    default_jmods = sorted(glob.glob("/usr/lib/jvm/*17*/jmods"))
    parser.add_argument("--jmods", default=default_jmods[0] if default_jmods else None)
    args = parser.parse_args()
    if not args.jmods:
        sys.exit("no JDK jmods folder found; pass --jmods")
    return args


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.environ.get("BRENVIK_BENCH_DATA", "/tmp/brenvik-bench"))
    parser.add_argument("--seed", type=int, default=20240611)
    args = parse_with_jmods(parser)

    params = {"version": FORMAT_VERSION, "seed": args.seed, "modules": MODULES,
              "jmods": os.path.realpath(args.jmods)}
    stamp = os.path.join(args.out, "stamp.json")
    if os.path.exists(stamp):
        with open(stamp) as f:
            if json.load(f).get("params") == params:
                print(f"benchmark data in {args.out} is up to date")
                make_jars(args.out, params)
                make_many(args.out)
                make_reworded(args.out)
                make_flat(args.out)
                return
    if os.path.exists(args.out):
        shutil.rmtree(args.out)
    os.makedirs(args.out)

    classes = load_classes(args.jmods)
    rng = random.Random(args.seed)
    changed = make_builds(args.out, classes, rng)
    print(f"build1/build2: {len(classes)} class files, {changed} with rewritten texts")
    make_wide(args.out, classes, rng)
    print(f"wide: {WIDE_FILES} class files in {WIDE_FANOUT * WIDE_FANOUT} folders")
    write_file(os.path.join(args.out, "scan.class"), concatenated(classes, rng, SCAN_BYTES))
    print(f"scan.class: {os.path.getsize(os.path.join(args.out, 'scan.class'))} bytes")
    make_big(args.out, classes, rng)
    print(f"big1, big2: {os.path.getsize(os.path.join(args.out, 'big1', 'Big.class'))} bytes each")
    with open(stamp, "w") as f:
        json.dump({"params": params, "changed": changed}, f)
    make_jars(args.out, params)
    make_many(args.out)
    make_reworded(args.out)
    make_flat(args.out)


if __name__ == "__main__":
    main()
