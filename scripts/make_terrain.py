#!/usr/bin/env python3
"""Writes content/templates/world/Terrain.json: the hills north of the default world's flat
test ground, with a lake, and trees and rocks placed by a seeded generator.

One height function gives the height field that the renderer draws, the collider walks on
and the navigation mesh is built from; trees and rocks stand on the same grid. The terrain
meets the flat ground at height 0 along its southern edge, so walking off the flat onto the
hills is seamless. Reruns with the same seed write the same file."""

import json
import math
import pathlib
import random

ROOT = pathlib.Path(__file__).resolve().parent.parent / "content"
SEED = 31
# The strip north of the flat ground (which ends at z = 60).
X0, Z0, WIDTH, DEPTH, STEP = -60.0, 60.0, 120.0, 120.0, 3.0
LAKE = (15.0, 125.0, 20.0)  # centre x, z and radius
WATER_LEVEL = -0.6
LAKE_BOTTOM = -3.0


def smoothstep(a, b, x):
    t = min(max((x - a) / (b - a), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def make_height(rng):
    waves = [(rng.uniform(0.02, 0.07), rng.uniform(0.02, 0.07), rng.uniform(0, 6.3),
              rng.uniform(1.5, 4.0)) for _ in range(6)]

    def height(x, z):
        from_edge = z - Z0
        rise = smoothstep(4, 30, from_edge)
        h = sum(a * (0.5 + 0.5 * math.sin(fx * x + fz * z + p)) for fx, fz, p, a in waves)
        h += 6 * smoothstep(60, 120, from_edge) * (0.5 + 0.5 * math.sin(x * 0.05 + 1.3))
        h *= rise
        lx, lz, r = LAKE
        d = math.hypot(x - lx, z - lz)
        bowl = smoothstep(r * 1.4, r * 0.5, d)
        return h * (1 - bowl) + LAKE_BOTTOM * bowl

    return height


def main():
    rng = random.Random(SEED)
    height = make_height(rng)
    nx, nz = int(WIDTH / STEP) + 1, int(DEPTH / STEP) + 1
    grid = [[height(X0 + i * STEP, Z0 + k * STEP) for i in range(nx)] for k in range(nz)]
    lo = min(min(row) for row in grid)
    hi = max(max(row) for row in grid)
    span = hi - lo
    heights = [round((grid[k][i] - lo) / span, 4) for k in range(nz) for i in range(nx)]

    def ground(x, z):
        """The grid's height at a point, as the triangles give it."""
        fx, fz = (x - X0) / STEP, (z - Z0) / STEP
        i, k = min(int(fx), nx - 2), min(int(fz), nz - 2)
        u, v = fx - i, fz - k
        sample = lambda a, b: lo + heights[b * nx + a] * span
        return ((sample(i, k) * (1 - u) + sample(i + 1, k) * u) * (1 - v) +
                (sample(i, k + 1) * (1 - u) + sample(i + 1, k + 1) * u) * v)

    def slope(x, z):
        return max(abs(ground(x + 1, z) - ground(x - 1, z)),
                   abs(ground(x, z + 1) - ground(x, z - 1))) / 2

    size = [WIDTH, round(span, 4), DEPTH]
    field = {"shape": "heightField", "samplesX": nx, "samplesZ": nz, "size": size}
    children = [{
        "name": "Ground",
        "position": [X0, round(lo, 4), Z0],
        "components": [
            dict({"type": "HeightFieldCollider"}, **{k: field[k] for k in
                                                      ("samplesX", "samplesZ", "size")},
                 heights=heights),
            dict({"type": "MeshRenderer", "terrain": True}, **field, heights=heights),
        ],
    }]
    lx, lz, r = LAKE
    depth = WATER_LEVEL - LAKE_BOTTOM
    children.append({
        "name": "Lake", "tag": "Water", "layer": "Water",
        "position": [lx, WATER_LEVEL, lz],
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, -depth / 2, 0],
             "size": [r * 2.2, depth, r * 2.2]},
            {"type": "MeshRenderer", "shape": "plane", "size": [r * 2.6, 1, r * 2.6],
             "color": [0.18, 0.42, 0.62, 0.72], "castShadows": False},
        ],
    })

    def free(x, z, placed, gap):
        if z - Z0 < 10 or x < X0 + 3 or x > X0 + WIDTH - 3 or z > Z0 + DEPTH - 3:
            return False
        if math.hypot(x - lx, z - lz) < r * 1.3 or ground(x, z) < 0.2:
            return False
        return all(math.hypot(x - px, z - pz) > gap for px, pz in placed)

    placed = []
    trees = 0
    for _ in range(2000):
        if trees >= 70:
            break
        x, z = rng.uniform(X0, X0 + WIDTH), rng.uniform(Z0, Z0 + DEPTH)
        if not free(x, z, placed, 5) or slope(x, z) > 0.5:
            continue
        placed.append((x, z))
        scale = round(rng.uniform(0.8, 1.3), 2)
        children.append({
            "name": "Tree%d" % trees,
            "position": [round(x, 2), round(ground(x, z) - 0.1, 3), round(z, 2)],
            "rotation": [0, round(rng.uniform(0, 360), 1), 0],
            "scale": [scale, scale, scale],
            "components": [
                {"type": "CapsuleCollider", "center": [0, 1.5, 0], "radius": 0.3, "height": 3},
                {"type": "ModelRenderer", "model": "models/Tree%d.glb" % rng.randrange(3)},
            ],
        })
        trees += 1
    rocks = 0
    for _ in range(2000):
        if rocks >= 30:
            break
        x, z = rng.uniform(X0, X0 + WIDTH), rng.uniform(Z0, Z0 + DEPTH)
        if not free(x, z, placed, 4):
            continue
        placed.append((x, z))
        kind = rng.randrange(3)
        scale = round(rng.uniform(0.7, 1.4), 2)
        radius = (0.9 + 0.3 * kind) * 0.8
        children.append({
            "name": "Rock%d" % rocks,
            "position": [round(x, 2), round(ground(x, z) - 0.2, 3), round(z, 2)],
            "rotation": [0, round(rng.uniform(0, 360), 1), 0],
            "scale": [scale, scale, scale],
            "components": [
                {"type": "SphereCollider", "center": [0, 0.3, 0], "radius": round(radius, 2)},
                {"type": "ModelRenderer", "model": "models/Rock%d.glb" % kind},
            ],
        })
        rocks += 1

    terrain = {"name": "Terrain", "children": children}
    path = ROOT / "templates" / "world" / "Terrain.json"
    path.write_text(json.dumps(terrain, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
