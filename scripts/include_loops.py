#!/usr/bin/env python3
"""Include loops of the sources: between folders, and between the units (X.h with X.cpp) of
each folder. Prints every loop found; exits 1 when there is one the layering does not allow.

  scripts/include_loops.py [--allow framework/ui:CWnd,CMenu ...] [--graph]
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["framework/core", "framework/ui", "framework/testing", "chips", "lang", "res",
           "controls", "dialogs", "app", "cli"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def units():
    """(folder, unit) -> set of (folder, unit) it includes."""
    edges = {}
    for folder in FOLDERS:
        path = os.path.join(ROOT, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            node = (folder, name.rsplit(".", 1)[0])
            edges.setdefault(node, set())
            with open(os.path.join(path, name), encoding="utf-8") as f:
                text = f.read()
            for inc in INCLUDE.findall(text):
                target_folder, _, target_name = inc.rpartition("/")
                if not target_folder:
                    target_folder = folder
                target = (target_folder, target_name.rsplit(".", 1)[0])
                if target != node:
                    edges[node].add(target)
    return edges


def loops(edges):
    """The strongly connected components with more than one node (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--allow", action="append", default=[],
                    help="folder:unit,unit,... a loop allowed to remain (exactly these units)")
    ap.add_argument("--graph", action="store_true", help="print the folder graph")
    args = ap.parse_args()
    allowed = set()
    for a in args.allow:
        folder, _, names = a.partition(":")
        allowed.add(tuple(sorted((folder, n) for n in names.split(","))))

    edges = units()
    folder_edges = {}
    for (f, _), targets in edges.items():
        folder_edges.setdefault(f, set())
        for (tf, _) in targets:
            if tf != f and tf in FOLDERS:
                folder_edges[f].add(tf)
    if args.graph:
        for f in FOLDERS:
            if f in folder_edges:
                print(f"{f} -> {', '.join(sorted(folder_edges[f])) or '-'}")

    bad = 0
    for comp in loops(folder_edges):
        print("folder loop: " + " <-> ".join(comp))
        bad += 1
    unit_edges = {n: {t for t in ts if t[0] == n[0]} for n, ts in edges.items()}
    for comp in loops(unit_edges):
        tag = "allowed" if tuple(comp) in allowed else "loop"
        print(f"{tag} in {comp[0][0]}: " + " <-> ".join(u for _, u in comp))
        bad += tag == "loop"
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
