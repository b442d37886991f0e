#!/usr/bin/env python3
"""Checks that every .exe and .dll under a folder needs no DLL but Windows' own and those beside it."""
import pathlib
import subprocess
import sys

# DLLs that every Windows system has (the subset Qt and the C runtime import).
SYSTEM = {
    "advapi32", "authz", "bcrypt", "comctl32", "comdlg32", "crypt32", "d2d1", "d3d11", "d3d12",
    "d3d9", "dnsapi", "dwmapi", "dwrite", "dxgi", "gdi32", "imm32", "iphlpapi", "kernel32",
    "mpr", "msvcrt", "ncrypt", "netapi32", "ntdll", "ole32", "oleaut32", "rpcrt4", "secur32",
    "setupapi", "shcore", "shell32", "shlwapi", "uiautomationcore", "user32", "userenv",
    "uxtheme", "version", "winmm", "winspool.drv", "ws2_32", "wtsapi32",
}


def imports(path):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(path)], check=True,
                         capture_output=True, text=True).stdout
    return [line.split("DLL Name:")[1].strip() for line in out.splitlines() if "DLL Name:" in line]


def main(folder):
    root = pathlib.Path(folder)
    binaries = [p for p in root.rglob("*") if p.suffix.lower() in (".exe", ".dll")]
    shipped = {p.name.lower() for p in binaries}
    bad = []
    for binary in binaries:
        for dll in imports(binary):
            name = dll.lower()
            stem = name[:-4] if name.endswith(".dll") else name
            if name in shipped or stem in SYSTEM or name.startswith("api-ms-win-"):
                continue
            bad.append(f"{binary.relative_to(root)} needs {dll}")
    for line in bad:
        print(line, file=sys.stderr)
    print(f"{len(binaries)} programs and libraries checked", file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
