#!/usr/bin/env python3
"""Writes a reproducible language pack of 50,000 entries for the export and import benchmarks.

1,000 sections (class files) of 50 entries each, English originals of game-like texts with colour
codes, format specifiers, quotes and commas, and Chinese translations; UTF-8, CR LF, as the pack
writer writes them.
"""
import argparse
import random

WORDS = ("stone dirt sword shield crystal ore glowing ancient power energy block item tool "
         "armor ingot dust gear machine furnace chest storage fluid tank pipe cable wire").split()
HANZI = "石泥剑盾晶矿发光古能量方块物品工具盔甲锭粉齿轮机器熔炉箱子储存流体罐管道线缆"
EXTRAS = ("§a", "§7", "%s", "%d", "%1$s", ",", "\"", "'", ":", "!", "...", "=")


def original(rng, n):
    words = [rng.choice(WORDS) for _ in range(rng.randint(1, 8))]
    if rng.random() < 0.5:
        words.insert(rng.randrange(len(words) + 1), rng.choice(EXTRAS))
    return " ".join(words).capitalize() + f" {n}"


def translation(rng, n):
    text = "".join(rng.choice(HANZI) for _ in range(rng.randint(2, 16)))
    if rng.random() < 0.5:
        text += rng.choice(EXTRAS)
    return text + f"{n}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--entries", type=int, default=50_000)
    parser.add_argument("--seed", type=int, default=14)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    lines = []
    per_section = 50
    for n in range(args.entries):
        if n % per_section == 0:
            lines.append(f"[net/example/mod/Class{n // per_section:04d}.class]")
        key = original(rng, n)
        if "=" in key:  # the key of a pack line ends at its first "="
            key = key.replace("=", "is")
        lines.append(f"{key}={translation(rng, n)}")
    with open(args.out, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))


if __name__ == "__main__":
    main()
