#!/usr/bin/env python3
"""Makes a benchmark modpack from the JDK's own compiled classes, reproducibly from a seed.

Layout under OUT (default $BRENVIK_BENCH_DATA/modpack):
  mods/        300 mod jars holding about 50,000 class files in all (the JDK's classes of
               make_data.MODULES, repeated under names of each mod's own), mods of very
               different sizes as in a real modpack; each with one kind of metadata file in turn
               (fabric.mod.json, quilt.mod.json, mods.toml, neoforge.mods.toml, mcmod.info, none)
  packs/       a pack per mod, <mod id>.ini: two of every three texts that `todo` lists for its
               jar, translated, and a few entries whose texts the jar no longer holds (none
               for a mod without texts, which is then new)
  all.jar      every class file of the mods in one jar, and all.ini every pack's entries: the
               same work as one build, for `check` to be timed on
  stamp.json   the parameters; when they match, nothing is made again
"""

import argparse
import glob
import json
import os
import random
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_data  # noqa: E402

FORMAT_VERSION = 3


def metadata(kind, mod_id, version):
    """The metadata entries of a jar of `kind` (0..5 in turn), as (name, text) pairs."""
    name = mod_id.replace("_", " ").title()
    if kind == 0:
        return [("fabric.mod.json", json.dumps({"schemaVersion": 1, "id": mod_id,
                                                "version": version, "name": name}))]
    if kind == 1:
        return [("quilt.mod.json", json.dumps({"schema_version": 1, "quilt_loader": {
            "id": mod_id, "version": version, "metadata": {"name": name}}}))]
    if kind in (2, 3):
        toml = (f'modLoader="javafml"\nloaderVersion="[1,)"\nlicense="MIT"\n[[mods]]\n'
                f'modId="{mod_id}"\nversion="${{file.jarVersion}}"\ndisplayName="{name}"\n')
        entry = "META-INF/mods.toml" if kind == 2 else "META-INF/neoforge.mods.toml"
        manifest = f"Manifest-Version: 1.0\r\nImplementation-Version: {version}\r\n\r\n"
        return [(entry, toml), ("META-INF/MANIFEST.MF", manifest)]
    if kind == 4:
        return [("mcmod.info", json.dumps([{"modid": mod_id, "name": name, "version": version}]))]
    return []


def mod_sizes(rng, mods, classes):
    """Sizes of very different magnitude (a few large mods, many small), summing to `classes`."""
    weights = [rng.paretovariate(1.2) for _ in range(mods)]
    scale = (classes - 5 * mods) / sum(weights)
    sizes = [5 + int(w * scale) for w in weights]
    sizes[0] += classes - sum(sizes)
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    data = os.environ.get("BRENVIK_BENCH_DATA", "/tmp/brenvik-bench")
    parser.add_argument("--out", default=os.path.join(data, "modpack"))
    parser.add_argument("--cli", required=True, help="brenvik-cli, to list each jar's texts")
    parser.add_argument("--seed", type=int, default=20261215)
    parser.add_argument("--mods", type=int, default=300)
    parser.add_argument("--classes", type=int, default=50_000)
    args = make_data.parse_with_jmods(parser)

    params = {"version": FORMAT_VERSION, "seed": args.seed, "mods": args.mods,
              "classes": args.classes, "modules": make_data.MODULES,
              "jmods": os.path.realpath(args.jmods)}
    stamp = os.path.join(args.out, "stamp.json")
    if os.path.exists(stamp):
        with open(stamp) as f:
            if json.load(f).get("params") == params:
                print(f"benchmark modpack in {args.out} is up to date")
                return
    if os.path.exists(args.out):
        shutil.rmtree(args.out)
    for folder in ("mods", "packs"):
        os.makedirs(os.path.join(args.out, folder))

    classes = make_data.load_classes(args.jmods)
    rng = random.Random(args.seed)
    sizes = mod_sizes(rng, args.mods, args.classes)
    next_class = 0
    with zipfile.ZipFile(os.path.join(args.out, "all.jar"), "w") as everything:
        for number, size in enumerate(sizes):
            mod_id = f"mod_{number:03d}"
            version = f"1.{number % 7}.{number % 3}"
            jar = os.path.join(args.out, "mods", f"{mod_id}-{version}.jar")
            with zipfile.ZipFile(jar, "w") as z:
                for name, text in metadata(number % 6, mod_id, version):
                    make_data.jar_entry(name, text.encode(), z)
                for _ in range(size):
                    name, bytes_ = classes[next_class % len(classes)]
                    next_class += 1
                    # Each mod's copy named its own, so that all.ini merges no section of two mods.
                    entry = f"{mod_id}/{name[:-len('.class')]}_{number:03d}.class"
                    make_data.jar_entry(entry, bytes_, z)
                    make_data.jar_entry(entry, bytes_, everything)
    texts = {}
    with open(os.path.join(args.out, "all.ini"), "wb") as combined:
        for number in range(args.mods):
            mod_id = f"mod_{number:03d}"
            jar, = glob.glob(os.path.join(args.out, "mods", f"{mod_id}-*.jar"))
            listed = subprocess.run([args.cli, "todo", "-", jar], check=True,
                                    capture_output=True).stdout.decode().split("\n")[:-1]
            sections = {}
            for i, line in enumerate(listed):
                item = json.loads(line)
                if i % 3 == 2:
                    continue
                key = item["text"] if i % 50 else item["text"] + " (old wording)"
                if "\n" in key or "\r" in key or key.startswith(("[", ";")) or "=" in key:
                    continue
                value = "".join(rng.choice(make_data.CHINESE) for _ in range(rng.randint(2, 12)))
                sections.setdefault(item["class"], []).append(f"{key}={value}")
            pack = "".join(f"[{section}]\r\n" + "".join(f"{e}\r\n" for e in entries)
                           for section, entries in sections.items()).encode()
            # A mod with no text to translate has no pack, as a team keeps none: it is new.
            if pack:
                with open(os.path.join(args.out, "packs", f"{mod_id}.ini"), "wb") as f:
                    f.write(pack)
            combined.write(pack)
            texts[mod_id] = sum(len(e) for e in sections.values())
    print(f"modpack: {args.mods} jars, {args.classes} class files, largest mod {max(sizes)} "
          f"classes, {sum(texts.values())} pack entries")
    with open(stamp, "w") as f:
        json.dump({"params": params}, f)


if __name__ == "__main__":
    main()
