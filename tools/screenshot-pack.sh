#!/usr/bin/env bash
# Photographs the pack window's two tables over a sample pack and a javac-compiled build, under
# Xvfb with openbox: docs/pack-window.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVIK_BUILD_DIR:-$root/build}"
out="${1:-$root/docs/pack-window.png}"
display="${BRENVIK_SCREENSHOT_DISPLAY:-:94}"

bash "$root/tools/setup.sh"
cmake --build "$build" --target brenvik_pack_screenshot >&2

work="$(mktemp -d)"
xvfb="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# This version of the mod: one text reworded, a GUI class renamed, a new machine.
mkdir -p "$work/src/net/oreexp" "$work/mod"
cat >"$work/src/net/oreexp/BlockCopperOre.java" <<'JAVA'
package net.oreexp;
public class BlockCopperOre {
  public String name() { return "Copper Ore"; }
  public String hint() { return "Needs a stone pickaxe"; }
}
JAVA
cat >"$work/src/net/oreexp/ItemHammer.java" <<'JAVA'
package net.oreexp;
public class ItemHammer {
  public String name() { return "Forge Hammer"; }
  public String hint() { return "Right-click an anvil to repair"; }
  public String durability(int a, int b) { return String.format("Durability: %d / %d", a, b); }
}
JAVA
cat >"$work/src/net/oreexp/GuiBlastFurnace.java" <<'JAVA'
package net.oreexp;
public class GuiBlastFurnace {
  public String title() { return "Blast Furnace"; }
  public String fuel() { return "Fuel"; }
}
JAVA
cat >"$work/src/net/oreexp/GuiAlloySmelter.java" <<'JAVA'
package net.oreexp;
public class GuiAlloySmelter {
  public String title() { return "Alloy Smelter"; }
  public String busy(String what) { return "Smelting " + what + "..."; }
  public String texture() { return "oreexp:textures/gui/alloy.png"; }
  public String ratio() { return "Ratio = 2:1"; }
  public String ore() { return "Copper Ore"; }
}
JAVA
javac -d "$work/mod" "$work"/src/net/oreexp/*.java
# Last version's pack.
printf '%s\r\n' "[BlockCopperOre.class]" "Copper Ore=铜矿石" "Needs a stone pickaxe=需要石镐开采" \
  "[ItemHammer.class]" "Forge Hammer=锻造锤" "Right-click an anvil=右键敲打铁砧" \
  "Durability: %d / %d=耐久：%d / %" "[GuiFurnace.class]" "Blast Furnace=高炉" "Fuel=燃料" \
  "[BlockTinOre.class]" "Tin Ore=锡矿石" "[GuiAlloySmelter.class]" "Alloy Smelter=" \
  >"$work/OreExpansion-1.1.ini"

Xvfb "$display" -screen 0 1040x640x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
DISPLAY="$display" openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1
mkdir -p "$(dirname "$out")"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/tests/brenvik_pack_screenshot" \
  "$work/OreExpansion-1.1.ini" "$work/mod" "$out"
echo "$out"
