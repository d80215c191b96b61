#!/usr/bin/env python3
"""Writes content/scenes/LargeWorld.json: a 400 x 400 m world for load tests.

Start positions stand on a 6 x 6 grid 70 m apart, so that a crowd spreads over the whole
ground; walls, rocks and ramps stand between them, and the monsters wait in the middle of
each grid cell, about 50 m from the nearest start: out of reach of the bots' lanes, which
end at most 37 m from where they begin. Run it again after changing it; the output is the
same every time.
"""

import json
import pathlib
import random

SIZE = 400
SPACING = 70
GRID = 6
GROUND = [0.36, 0.55, 0.27, 1]
STONE = [0.62, 0.6, 0.56, 1]
RAMP = [0.72, 0.64, 0.5, 1]


def box(name, position, size, color, rotation=None):
    node = {
        "name": name,
        "position": [round(v, 4) for v in position],
        "components": [
            {"type": "BoxCollider", "size": size},
            {"type": "MeshRenderer", "shape": "box", "size": size, "color": color},
        ],
    }
    if rotation:
        node["rotation"] = rotation
    return node


def ramp(name, x, z):
    """A 30 degree ramp rising towards +x onto a landing, as the default world's Slope30."""
    return [
        box(name, [x, 1.067, z], [6, 1, 4], RAMP, [0, 0, 30]),
        box(name + "Landing", [x + 5.3481, 2.5, z], [6, 1, 4], RAMP),
    ]


def main():
    rng = random.Random(30)
    objects = [box("Ground", [0, -2, 0], [SIZE, 4, SIZE], GROUND)]
    first = -SPACING * (GRID - 1) / 2
    starts = [(first + i * SPACING, first + j * SPACING) for i in range(GRID) for j in range(GRID)]
    for n, (x, z) in enumerate(starts, 1):
        objects.append({"name": f"StartPosition{n}", "tag": "StartPosition",
                        "position": [x, 0, z], "components": [{"type": "NetworkStartPosition"}]})
    centres = [(x + SPACING / 2, z + SPACING / 2) for x, z in starts
               if x + SPACING / 2 < SIZE / 2 and z + SPACING / 2 < SIZE / 2]
    # Between the starts: a wall and a rock or two near every cell's middle, a ramp on every
    # other cell's edge.
    for n, (x, z) in enumerate(centres, 1):
        along_x = rng.random() < 0.5
        size = [12, 3, 0.5] if along_x else [0.5, 3, 12]
        objects.append(box(f"Wall{n}", [x + rng.uniform(-8, 8), 1.5, z + rng.uniform(-8, 8)],
                           size, STONE))
        for k in range(rng.randint(1, 2)):
            side = rng.uniform(1.5, 4)
            objects.append(box(f"Rock{n}_{k}", [x + rng.uniform(-14, 14), side / 2,
                                                z + rng.uniform(-14, 14)],
                               [side, side, side], STONE, [0, rng.uniform(0, 90), 0]))
        if n % 2 == 0:
            objects.extend(ramp(f"Ramp{n}", x - 30, z - 12))
    for n, (x, z) in enumerate(centres, 1):
        objects.append({"template": "Monster", "name": f"Monster{n}",
                        "position": [x + 4, 0, z - 4]})
    objects.append({"name": "BattleRoyaleZone", "layer": "Ignore Raycast", "position": [0, 0, 0],
                    "scale": [320, 320, 320],
                    "components": [{"type": "SphereCollider", "radius": 1, "isTrigger": True,
                                    "enabled": False},
                                   {"type": "BattleRoyaleSphere", "shrinkSpeed": 0.001,
                                    "damagePerTick": 100}]})
    objects.append({"name": "NavMeshPathfinding",
                    "components": [{"type": "NavMeshPathfindingIterationsPerFrame",
                                    "iterations": 100}]})
    objects.append({"template": "NetworkManager"})
    objects.append({"template": "Database"})
    out = pathlib.Path(__file__).resolve().parent.parent / "content" / "scenes" / "LargeWorld.json"
    out.write_text(json.dumps({"objects": objects}, indent=1) + "\n")
    print(f"wrote {out}: {len(starts)} start positions, {len(centres)} monsters, "
          f"{len(objects)} objects")


if __name__ == "__main__":
    main()
