#!/usr/bin/env python3
"""Writes the scene files the page's tests drop on it into FOLDER: a bad one (a coordinate
too large for a double fails the load), an empty one, one of about 14 MB, a torus of 32767
planes for the frame rate, and labels of many glyphs at small and large sizes."""
import math
import random
import sys

folder = sys.argv[1]

with open(f"{folder}/BAD.QZL", "wb") as f:
    f.write(b"BEGINOBJECT,Bad\r\nBEGINPLOT\r\nA,1e999,0,0\r\nB,1,1,1\r\nENDPLOT\r\nENDOBJECT\r\n")

open(f"{folder}/EMPTY.QZL", "wb").close()

# 32000 points with full-precision coordinates, 32000 planes of 64 point references.
rng = random.Random(20261220)
lines = ["REM generated: a large scene", "BEGINOBJECT,Large", "BEGINPLOT"]
for k in range(1, 32001):
    lines.append(f"p{k},{rng.uniform(-1000, 1000)!r},{rng.uniform(-1000, 1000)!r},"
                 f"{rng.uniform(-1000, 1000)!r}")
lines += ["ENDPLOT", "BEGINPLANE"]
for e in range(1, 32001):
    refs = ",".join(str(rng.randint(1, 32000)) for _ in range(64))
    lines.append(f"P{e},{rng.randint(0, 255)},{rng.randint(0, 255)},{rng.randint(0, 255)},64,{refs}")
lines += ["ENDPLANE", "ENDOBJECT", ""]
with open(f"{folder}/LARGE.QZL", "w", newline="") as f:
    f.write("\r\n".join(lines))

# A torus swept about the y axis: 217 rings of 151 points, each joined to the next.
steps, ring = 217, 151
lines = ["BEGINOBJECT,Torus", "BEGINPLOT"]
for j in range(steps):
    for k in range(ring):
        a, b = 2 * math.pi * j / steps, 2 * math.pi * k / ring
        r = 60 + 25 * math.cos(b)
        lines.append(f"t{j * ring + k + 1},{r * math.cos(a):.4f},{25 * math.sin(b):.4f},"
                     f"{r * math.sin(a):.4f}")
lines += ["ENDPLOT", "BEGINPLANE"]
for j in range(steps):
    for k in range(ring):
        p = lambda jj, kk: (jj % steps) * ring + kk % ring + 1
        lines.append(f"r{j}s{k},200,{100 + k % 100},60,4,{p(j, k)},{p(j, k + 1)},"
                     f"{p(j + 1, k + 1)},{p(j + 1, k)}")
lines += ["ENDPLANE", "ENDOBJECT", ""]
with open(f"{folder}/TORUS.QZL", "w", newline="") as f:
    f.write("\r\n".join(lines))

# Labels of punctuation, digits and letters: the far keyframe (frame 1) shows them at the
# smallest sizes, from 2 up, the near one (frame 51) at large sizes.
texts = ["<{D@&W%$#", "gjpqy;:|!?", "0123456789", "AMNOQRSVXZ", "abcdefhiklm", "nostuvwxz()[",
         "-3.25"]
lines = ["OPTIONS", "Far,0,720,0,0,30,0,10,0,100,320,240", "Near,0,260,0,0,0,0,3,0,100,320,240",
         "ENDOPTIONS", "BEGINOBJECT,Glyphs", "BEGINPLOT"]
labels = 48
for k in range(labels):
    x = -60 + 120 * (k * 7 % labels) / labels
    y = -100 + 200 * k / (labels - 1)
    z = -45 + 90 * (k * 13 % labels) / labels
    lines.append(f"[TEXT/{255 - 4 * k}/{100 + 3 * k}/{5 * k}/{texts[k % len(texts)]}],"
                 f"{x:.2f},{y:.2f},{z:.2f}")
lines += ["a,-100,-100,-100", "b,100,100,100", "ENDPLOT", "BEGINLINE",
          f"edge,2,{labels + 1},{labels + 2}", "ENDLINE", "ENDOBJECT", ""]
with open(f"{folder}/GLYPHS.QZL", "w", newline="") as f:
    f.write("\r\n".join(lines))
