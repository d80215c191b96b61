#!/usr/bin/env python3
"""Writes the game's low-poly models as binary glTF 2.0 files into content/models/.

Every model is built from boxes, prisms and blobs coloured from a small palette texture, so
the files stay a few kilobytes and reruns write the same bytes. The humanoid and the monster
carry a skeleton (one rigid part per bone) and their animation clips; the clip names are the
ones the templates' animation states ask for.

glTF axes: +Y up, +Z forward, -X to the model's right."""

import json
import math
import pathlib
import random
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent / "content" / "models"

# ---------------------------------------------------------------------------------------------
# Palette textures: a 4x4 grid of colour cells; a part's UVs all point at its cell's centre.

PALETTE_SIZE = 16  # pixels; 4 cells of 4 pixels


def png(width, height, pixels):
    rows = b"".join(b"\0" + bytes(c for p in pixels[y * width:(y + 1) * width] for c in p)
                    for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def palette_png(colors):
    """colors: up to 16 (r, g, b) tuples in 0..255, cell i at column i % 4, row i // 4. Each
    cell gets a faint two-tone speckle so surfaces do not read as flat plastic."""
    cells = list(colors) + [(255, 0, 255)] * (16 - len(colors))
    pixels = []
    for y in range(PALETTE_SIZE):
        for x in range(PALETTE_SIZE):
            r, g, b = cells[(y // 4) * 4 + x // 4]
            k = 0.92 if (x * 7 + y * 3) % 5 == 0 else 1.0
            pixels.append((int(r * k), int(g * k), int(b * k)))
    return png(PALETTE_SIZE, PALETTE_SIZE, pixels)


def cell_uv(cell):
    return ((cell % 4) * 0.25 + 0.125, (cell // 4) * 0.25 + 0.125)


# ---------------------------------------------------------------------------------------------
# Geometry


class Mesh:
    def __init__(self):
        self.positions, self.normals, self.uvs, self.joints, self.indices = [], [], [], [], []

    def quad(self, a, b, c, d, cell, joint=0):
        n = normalize(cross(sub(b, a), sub(d, a)))
        base = len(self.positions)
        uv = cell_uv(cell)
        for p in (a, b, c, d):
            self.positions.append(p)
            self.normals.append(n)
            self.uvs.append(uv)
            self.joints.append(joint)
        self.indices += [base, base + 1, base + 2, base, base + 2, base + 3]

    def tri(self, a, b, c, cell, joint=0):
        n = normalize(cross(sub(b, a), sub(c, a)))
        base = len(self.positions)
        uv = cell_uv(cell)
        for p in (a, b, c):
            self.positions.append(p)
            self.normals.append(n)
            self.uvs.append(uv)
            self.joints.append(joint)
        self.indices += [base, base + 1, base + 2]

    def box(self, center, size, cell, joint=0, rot=None):
        """An axis-aligned box (or turned by the 3x3 `rot`), faces wound outwards."""
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2

        def p(x, y, z):
            v = (x * hx, y * hy, z * hz)
            if rot:
                v = mat_vec(rot, v)
            return add(center, v)

        faces = [
            ((1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)),
            ((-1, -1, 1), (-1, 1, 1), (-1, 1, -1), (-1, -1, -1)),
            ((-1, 1, -1), (-1, 1, 1), (1, 1, 1), (1, 1, -1)),
            ((-1, -1, 1), (-1, -1, -1), (1, -1, -1), (1, -1, 1)),
            ((1, -1, 1), (1, 1, 1), (-1, 1, 1), (-1, -1, 1)),
            ((-1, -1, -1), (-1, 1, -1), (1, 1, -1), (1, -1, -1)),
        ]
        for f in faces:
            self.quad(*[p(*c) for c in f], cell, joint)

    def prism(self, center, radius, height, sides, cell, joint=0, top_radius=None, axis=1):
        """A closed n-sided prism or frustum along y (axis 1) or z (axis 2)."""
        top = radius if top_radius is None else top_radius

        def at(r, angle, h):
            a, b = r * math.cos(angle), r * math.sin(angle)
            v = (a, h, b) if axis == 1 else (a, b, h)
            return add(center, v)

        half = height / 2
        for i in range(sides):
            a0 = 2 * math.pi * i / sides
            a1 = 2 * math.pi * (i + 1) / sides
            lo0, lo1 = at(radius, a0, -half), at(radius, a1, -half)
            hi0, hi1 = at(top, a0, half), at(top, a1, half)
            if top > 1e-4:
                self.quad(lo0, hi0, hi1, lo1, cell, joint)
                self.tri(at(0, 0, half), hi1, hi0, cell, joint)
            else:
                self.tri(lo0, hi0, lo1, cell, joint)
            self.tri(at(0, 0, -half), lo0, lo1, cell, joint)

    def blob(self, center, radius, cell, rng, joint=0, squash=(1, 1, 1), rough=0.25):
        """A lumpy low-poly ball (an octahedron split once), for rocks and meat."""
        verts = [(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]
        faces = [(0, 2, 4), (4, 2, 1), (1, 2, 5), (5, 2, 0), (4, 3, 0), (1, 3, 4), (5, 3, 1),
                 (0, 3, 5)]
        mids = {}

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in mids:
                verts.append(normalize(add(verts[a], verts[b])))
                mids[key] = len(verts) - 1
            return mids[key]

        split = []
        for a, b, c in faces:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            split += [(a, ab, ca), (ab, b, bc), (ca, bc, c), (ab, bc, ca)]
        scale = [1 + rng.uniform(-rough, rough) for _ in verts]
        pts = [add(center, tuple(v[k] * radius * scale[i] * squash[k] for k in range(3)))
               for i, v in enumerate(verts)]
        for a, b, c in split:
            self.tri(pts[a], pts[c], pts[b], cell, joint)


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(v):
    length = math.sqrt(sum(c * c for c in v)) or 1
    return tuple(c / length for c in v)


def mat_vec(m, v):
    return tuple(sum(m[r][k] * v[k] for k in range(3)) for r in range(3))


def rot_x(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return ((1, 0, 0), (0, c, -s), (0, s, c))


def rot_z(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return ((c, -s, 0), (s, c, 0), (0, 0, 1))


def quat(axis, deg):
    """(x, y, z, w) for a turn of `deg` about `axis`."""
    ax = normalize(axis)
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (ax[0] * s, ax[1] * s, ax[2] * s, math.cos(h))


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


# ---------------------------------------------------------------------------------------------
# GLB writing


class Glb:
    def __init__(self):
        self.bin = bytearray()
        self.doc = {"asset": {"version": "2.0", "generator": "survival make_models.py"},
                    "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [], "meshes": [],
                    "accessors": [], "bufferViews": [], "buffers": []}

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.doc["bufferViews"].append(view)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, component, target=None, bounds=False):
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        fmt = {5126: "f", 5123: "H", 5121: "B"}[component]
        flat = []
        for v in values:
            flat += list(v) if width > 1 else [v]
        data = struct.pack("<%d%s" % (len(flat), fmt), *flat)
        acc = {"bufferView": self.view(data, target), "componentType": component,
               "count": len(values), "type": kind}
        if bounds:
            cols = [[(v if width == 1 else v[k]) for v in values] for k in range(width)]
            acc["min"] = [min(c) for c in cols]
            acc["max"] = [max(c) for c in cols]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def add_mesh(self, mesh, texture_png, skinned):
        doc = self.doc
        attributes = {
            "POSITION": self.accessor([r3(p) for p in mesh.positions], "VEC3", 5126, 34962,
                                      True),
            "NORMAL": self.accessor([r3(n) for n in mesh.normals], "VEC3", 5126, 34962),
            "TEXCOORD_0": self.accessor(mesh.uvs, "VEC2", 5126, 34962),
        }
        if skinned:
            attributes["JOINTS_0"] = self.accessor([(j, 0, 0, 0) for j in mesh.joints], "VEC4",
                                                   5121, 34962)
            attributes["WEIGHTS_0"] = self.accessor([(1, 0, 0, 0)] * len(mesh.joints), "VEC4",
                                                    5126, 34962)
        indices = self.accessor(mesh.indices, "SCALAR", 5123, 34963)
        doc["images"] = [{"bufferView": self.view(texture_png), "mimeType": "image/png"}]
        doc["samplers"] = [{"magFilter": 9728, "minFilter": 9728}]
        doc["textures"] = [{"sampler": 0, "source": 0}]
        doc["materials"] = [{"pbrMetallicRoughness": {
            "baseColorTexture": {"index": 0}, "metallicFactor": 0, "roughnessFactor": 1}}]
        doc["meshes"].append({"primitives": [
            {"attributes": attributes, "indices": indices, "material": 0}]})

    def write(self, path):
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        text = json.dumps(self.doc, separators=(",", ":")).encode()
        while len(text) % 4:
            text += b" "
        while len(self.bin) % 4:
            self.bin.append(0)
        body = (struct.pack("<II", len(text), 0x4E4F534A) + text +
                struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin))
        path.write_bytes(struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body)


def r3(v):
    return tuple(round(c, 4) for c in v)


def static_model(name, mesh, colors):
    glb = Glb()
    glb.add_mesh(mesh, palette_png(colors), skinned=False)
    glb.doc["nodes"] = [{"name": name, "mesh": 0}]
    glb.write(ROOT / (name + ".glb"))


# ---------------------------------------------------------------------------------------------
# Skeletons and clips


class Rig:
    """Joints in a fixed order; each joint's rest pose is a translation from its parent."""

    def __init__(self):
        self.names, self.parents, self.offsets = [], [], []

    def joint(self, name, parent, offset):
        self.names.append(name)
        self.parents.append(self.names.index(parent) if parent else -1)
        self.offsets.append(offset)
        return len(self.names) - 1

    def rest(self, j):
        p = (0, 0, 0)
        while j >= 0:
            p = add(p, self.offsets[j])
            j = self.parents[j]
        return p


def skinned_model(name, rig, mesh, colors, clips):
    """clips: {name: (duration, loop, {joint: [(t, quat)]}, {joint: [(t, vec3)]})}"""
    glb = Glb()
    glb.add_mesh(mesh, palette_png(colors), skinned=True)
    doc = glb.doc
    # Node 0 is the model root holding the mesh and the skeleton's root joint.
    first = 1
    doc["nodes"] = [{"name": name, "mesh": 0, "skin": 0, "children": [first]}]
    for j, joint in enumerate(rig.names):
        node = {"name": joint, "translation": list(r3(rig.offsets[j]))}
        kids = [first + k for k, p in enumerate(rig.parents) if p == j]
        if kids:
            node["children"] = kids
        doc["nodes"].append(node)
    inverse_bind = []
    for j in range(len(rig.names)):
        x, y, z = rig.rest(j)
        inverse_bind.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1))
    doc["skins"] = [{"joints": [first + j for j in range(len(rig.names))], "skeleton": first,
                     "inverseBindMatrices": glb.accessor(inverse_bind, "MAT4", 5126)}]
    doc["animations"] = []
    for clip_name, (rotations, translations) in clips.items():
        samplers, channels = [], []
        for path, tracks in (("rotation", rotations), ("translation", translations)):
            for joint, keys in tracks.items():
                times = [round(t, 4) for t, _ in keys]
                values = [tuple(round(c, 4) for c in v) for _, v in keys]
                samplers.append({"input": glb.accessor(times, "SCALAR", 5126, bounds=True),
                                 "output": glb.accessor(values,
                                                        "VEC4" if path == "rotation" else "VEC3",
                                                        5126),
                                 "interpolation": "LINEAR"})
                channels.append({"sampler": len(samplers) - 1,
                                 "target": {"node": first + rig.names.index(joint),
                                            "path": path}})
        doc["animations"].append({"name": clip_name, "samplers": samplers,
                                  "channels": channels})
    glb.write(ROOT / (name + ".glb"))


def sampled(duration, keys, fn):
    """keys + 1 evenly spaced samples of fn(phase in 0..1) over `duration` seconds."""
    return [(duration * i / keys, fn(i / keys)) for i in range(keys + 1)]


def swing(axis, amplitude, offset=0.0, bias=0.0):
    return lambda ph: quat(axis, bias + amplitude * math.sin(2 * math.pi * (ph + offset)))


X = (1, 0, 0)
Z = (0, 0, 1)

# ---------------------------------------------------------------------------------------------
# The humanoid: one rig, one mesh, a palette per class.


def humanoid_rig():
    rig = Rig()
    rig.joint("Hips", None, (0, 0.95, 0))
    rig.joint("Spine", "Hips", (0, 0.15, 0))
    rig.joint("Chest", "Spine", (0, 0.25, 0))
    rig.joint("Neck", "Chest", (0, 0.2, 0))
    rig.joint("Head", "Neck", (0, 0.1, 0))
    for side, x in (("L", 1), ("R", -1)):  # glTF: +x is the model's left
        rig.joint("UpperArm." + side, "Chest", (x * 0.24, 0.15, 0))
        rig.joint("LowerArm." + side, "UpperArm." + side, (0, -0.3, 0))
        rig.joint("Hand." + side, "LowerArm." + side, (0, -0.27, 0))
        rig.joint("UpperLeg." + side, "Hips", (x * 0.11, -0.05, 0))
        rig.joint("LowerLeg." + side, "UpperLeg." + side, (0, -0.43, 0))
        rig.joint("Foot." + side, "LowerLeg." + side, (0, -0.42, 0))
    return rig


# Palette cells of the humanoid
SKIN, SHIRT, PANTS, BOOTS, HAIR, EYES, BELT, TRIM = range(8)


def humanoid_mesh(rig):
    m = Mesh()
    j = rig.names.index

    def part(joint, center_from_joint, size, cell):
        m.box(add(rig.rest(j(joint)), center_from_joint), size, cell, j(joint))

    part("Hips", (0, 0.02, 0), (0.34, 0.2, 0.2), PANTS)
    part("Spine", (0, 0.12, 0), (0.36, 0.24, 0.21), SHIRT)
    part("Spine", (0, 0.0, 0), (0.37, 0.06, 0.22), BELT)
    part("Chest", (0, 0.1, 0), (0.44, 0.22, 0.24), SHIRT)
    part("Neck", (0, 0.05, 0), (0.1, 0.1, 0.1), SKIN)
    part("Head", (0, 0.13, 0.0), (0.24, 0.26, 0.25), SKIN)
    part("Head", (0, 0.25, -0.02), (0.26, 0.06, 0.27), HAIR)
    part("Head", (0, 0.17, -0.12), (0.26, 0.16, 0.04), HAIR)
    for side in ("L", "R"):
        x = 1 if side == "L" else -1
        part("Head", (x * 0.055, 0.15, 0.126), (0.05, 0.04, 0.01), EYES)
        part("UpperArm." + side, (0, -0.14, 0), (0.12, 0.3, 0.12), SHIRT)
        part("LowerArm." + side, (0, -0.13, 0), (0.1, 0.27, 0.1), SKIN)
        part("Hand." + side, (0, -0.06, 0.01), (0.09, 0.12, 0.07), SKIN)
        part("UpperLeg." + side, (0, -0.21, 0), (0.15, 0.44, 0.16), PANTS)
        part("LowerLeg." + side, (0, -0.2, 0), (0.13, 0.42, 0.14), PANTS)
        part("Foot." + side, (0, -0.035, 0.05), (0.13, 0.08, 0.26), BOOTS)
    part("Chest", (0, 0.21, 0), (0.46, 0.03, 0.25), TRIM)
    return m


def humanoid_clips():
    clips = {}

    def legs(amp, knee, period, keys=8, lean=0.0):
        r = {
            "UpperLeg.L": sampled(period, keys, swing(X, amp)),
            "UpperLeg.R": sampled(period, keys, swing(X, amp, 0.5)),
            "LowerLeg.L": sampled(period, keys, lambda ph: quat(
                X, knee * max(0.0, math.sin(2 * math.pi * (ph + 0.25))))),
            "LowerLeg.R": sampled(period, keys, lambda ph: quat(
                X, knee * max(0.0, math.sin(2 * math.pi * (ph + 0.75))))),
            "UpperArm.L": sampled(period, keys, swing(X, -amp * 0.8)),
            "UpperArm.R": sampled(period, keys, swing(X, -amp * 0.8, 0.5)),
            "LowerArm.L": sampled(period, 2, lambda ph: quat(X, -20 - amp * 0.3)),
            "LowerArm.R": sampled(period, 2, lambda ph: quat(X, -20 - amp * 0.3)),
        }
        if lean:
            r["Spine"] = sampled(period, 2, lambda ph: quat(X, lean))
        return r

    def bob(period, height, depth, keys=8):
        return {"Hips": sampled(period, keys, lambda ph: (
            0, 0.95 - depth + height * abs(math.sin(2 * math.pi * ph)), 0))}

    # A gentle breath; arms hang a little away from the body.
    clips["Idle"] = ({
        "Chest": sampled(2.0, 4, swing(X, 2.5)),
        "Head": sampled(2.0, 4, swing(X, -1.5)),
        "UpperArm.L": sampled(2.0, 4, lambda ph: quat(Z, 6 + 2 * math.sin(2 * math.pi * ph))),
        "UpperArm.R": sampled(2.0, 4, lambda ph: quat(Z, -6 - 2 * math.sin(2 * math.pi * ph))),
    }, {})
    clips["Walk"] = (legs(28, 40, 1.0), bob(1.0, 0.04, 0.03))
    clips["Run"] = (legs(48, 80, 0.64, lean=12), bob(0.64, 0.07, 0.06))
    crouch = legs(18, 20, 1.2)
    crouch["UpperLeg.L"] = sampled(1.2, 8, swing(X, 14, 0, -70))
    crouch["UpperLeg.R"] = sampled(1.2, 8, swing(X, 14, 0.5, -70))
    crouch["LowerLeg.L"] = sampled(1.2, 2, lambda ph: quat(X, 95))
    crouch["LowerLeg.R"] = sampled(1.2, 2, lambda ph: quat(X, 95))
    crouch["Spine"] = sampled(1.2, 2, lambda ph: quat(X, 25))
    clips["Crouch"] = (crouch, {"Hips": sampled(1.2, 2, lambda ph: (0, 0.62, 0))})
    # Lying on the belly, limbs paddling.
    clips["Crawl"] = ({
        "Hips": sampled(1.4, 2, lambda ph: quat(X, 85)),
        "Head": sampled(1.4, 2, lambda ph: quat(X, -60)),
        "UpperArm.L": sampled(1.4, 8, swing(X, 30, 0, -150)),
        "UpperArm.R": sampled(1.4, 8, swing(X, 30, 0.5, -150)),
        "UpperLeg.L": sampled(1.4, 8, swing(X, 15, 0.5, -10)),
        "UpperLeg.R": sampled(1.4, 8, swing(X, 15, 0, -10)),
    }, {"Hips": sampled(1.4, 2, lambda ph: (0, 0.2, -0.4))})
    clips["Jump"] = ({
        "UpperLeg.L": sampled(0.5, 2, lambda ph: quat(X, -50)),
        "UpperLeg.R": sampled(0.5, 2, lambda ph: quat(X, -20)),
        "LowerLeg.L": sampled(0.5, 2, lambda ph: quat(X, 70)),
        "LowerLeg.R": sampled(0.5, 2, lambda ph: quat(X, 40)),
        "UpperArm.L": sampled(0.5, 2, lambda ph: quat(Z, 40)),
        "UpperArm.R": sampled(0.5, 2, lambda ph: quat(Z, -40)),
    }, {})
    clips["Fall"] = ({
        "UpperArm.L": sampled(0.8, 4, lambda ph: quat(Z, 70 + 10 * math.sin(2 * math.pi * ph))),
        "UpperArm.R": sampled(0.8, 4, lambda ph: quat(Z, -70 - 10 * math.sin(2 * math.pi * ph))),
        "UpperLeg.L": sampled(0.8, 4, swing(X, 12, 0, -15)),
        "UpperLeg.R": sampled(0.8, 4, swing(X, 12, 0.5, -5)),
        "LowerLeg.L": sampled(0.8, 2, lambda ph: quat(X, 30)),
        "LowerLeg.R": sampled(0.8, 2, lambda ph: quat(X, 20)),
    }, {})
    clips["Swim"] = ({
        "Hips": sampled(1.2, 2, lambda ph: quat(X, 70)),
        "Head": sampled(1.2, 2, lambda ph: quat(X, -55)),
        "UpperArm.L": sampled(1.2, 8, lambda ph: quat(X, -90 - 80 * math.cos(2 * math.pi * ph))),
        "UpperArm.R": sampled(1.2, 8, lambda ph: quat(X, -90 + 80 * math.cos(2 * math.pi * ph))),
        "UpperLeg.L": sampled(1.2, 8, swing(X, 20)),
        "UpperLeg.R": sampled(1.2, 8, swing(X, 20, 0.5)),
    }, {"Hips": sampled(1.2, 2, lambda ph: (0, 0.75, 0))})
    clips["Climb"] = ({
        "UpperArm.L": sampled(1.0, 8, swing(X, 25, 0, -150)),
        "UpperArm.R": sampled(1.0, 8, swing(X, 25, 0.5, -150)),
        "LowerArm.L": sampled(1.0, 8, swing(X, 20, 0, -30)),
        "LowerArm.R": sampled(1.0, 8, swing(X, 20, 0.5, -30)),
        "UpperLeg.L": sampled(1.0, 8, swing(X, 30, 0.5, -40)),
        "UpperLeg.R": sampled(1.0, 8, swing(X, 30, 0, -40)),
        "LowerLeg.L": sampled(1.0, 8, swing(X, 30, 0.5, 50)),
        "LowerLeg.R": sampled(1.0, 8, swing(X, 30, 0, 50)),
    }, {})
    # Upper-body one-shots: a swing of the right arm, and the hands meeting at the weapon.
    clips["Attack"] = ({
        "UpperArm.R": [(0, quat(X, -40)), (0.15, quat(X, -150)), (0.3, quat(X, -20)),
                       (0.5, quat(X, -40))],
        "LowerArm.R": [(0, quat(X, -30)), (0.15, quat(X, -60)), (0.3, quat(X, -5)),
                       (0.5, quat(X, -30))],
        "Chest": [(0, quat((0, 1, 0), 0)), (0.15, quat((0, 1, 0), 25)),
                  (0.3, quat((0, 1, 0), -20)), (0.5, quat((0, 1, 0), 0))],
    }, {})
    clips["Reload"] = ({
        "UpperArm.L": [(0, quat(X, -40)), (0.3, qmul(quat(X, -60), quat(Z, -30))),
                       (0.7, qmul(quat(X, -60), quat(Z, -30))), (1.0, quat(X, -40))],
        "LowerArm.L": [(0, quat(X, -40)), (0.3, quat(X, -90)), (0.5, quat(X, -60)),
                       (0.7, quat(X, -90)), (1.0, quat(X, -40))],
        "Head": [(0, quat(X, 0)), (0.3, quat(X, 20)), (0.8, quat(X, 20)), (1.0, quat(X, 0))],
    }, {})
    clips["Death"] = ({
        "Hips": [(0, quat(X, 0)), (0.6, quat(X, -60)), (1.0, quat(X, -90))],
        "UpperArm.L": [(0, quat(Z, 0)), (1.0, quat(Z, 80))],
        "UpperArm.R": [(0, quat(Z, 0)), (1.0, quat(Z, -80))],
        "Head": [(0, quat(X, 0)), (1.0, quat(X, 20))],
    }, {"Hips": [(0, (0, 0.95, 0)), (0.6, (0, 0.6, -0.2)), (1.0, (0, 0.15, -0.3))]})
    return clips


CLASS_PALETTES = {
    # skin, shirt, pants, boots, hair, eyes, belt, trim
    "Warrior": [(224, 172, 130), (150, 48, 38), (70, 58, 48), (52, 36, 26), (60, 40, 24),
                (25, 25, 30), (110, 80, 40), (200, 170, 60)],
    "Archer": [(200, 150, 110), (56, 110, 52), (92, 78, 52), (66, 48, 30), (170, 120, 50),
               (25, 25, 30), (80, 60, 36), (150, 200, 120)],
}

# ---------------------------------------------------------------------------------------------
# The monster: a hunched, long-armed beast on two legs.


def monster_rig():
    rig = Rig()
    rig.joint("Hips", None, (0, 0.8, 0))
    rig.joint("Chest", "Hips", (0, 0.35, 0.05))
    rig.joint("Head", "Chest", (0, 0.35, 0.2))
    rig.joint("Jaw", "Head", (0, -0.08, 0.12))
    for side, x in (("L", 1), ("R", -1)):
        rig.joint("Arm." + side, "Chest", (x * 0.36, 0.2, 0))
        rig.joint("Claw." + side, "Arm." + side, (0, -0.45, 0.05))
        rig.joint("Leg." + side, "Hips", (x * 0.18, -0.05, 0))
        rig.joint("Shin." + side, "Leg." + side, (0, -0.38, 0))
    return rig


HIDE, BELLY, HORN, MEYES, MOUTH = range(5)


def monster_mesh(rig):
    m = Mesh()
    j = rig.names.index
    rng = random.Random(7)

    def part(joint, off, size, cell, rot=None):
        m.box(add(rig.rest(j(joint)), off), size, cell, j(joint), rot)

    part("Hips", (0, 0.05, 0), (0.5, 0.3, 0.4), HIDE)
    part("Chest", (0, 0.15, 0.05), (0.72, 0.45, 0.55), HIDE, rot_x(20))
    part("Chest", (0, 0.1, 0.3), (0.5, 0.35, 0.06), BELLY, rot_x(20))
    part("Head", (0, 0.05, 0.12), (0.36, 0.3, 0.36), HIDE)
    part("Jaw", (0, -0.03, 0.08), (0.3, 0.08, 0.28), MOUTH)
    for side in ("L", "R"):
        x = 1 if side == "L" else -1
        part("Head", (x * 0.09, 0.09, 0.3), (0.09, 0.06, 0.02), MEYES)
        m.prism(add(rig.rest(j("Head")), (x * 0.14, 0.25, 0.05)), 0.05, 0.22, 5, HORN,
                j("Head"), top_radius=0)
        part("Arm." + side, (0, -0.2, 0), (0.18, 0.5, 0.18), HIDE)
        part("Claw." + side, (0, -0.17, 0.04), (0.16, 0.3, 0.2), HIDE)
        for k in (-1, 0, 1):
            m.prism(add(rig.rest(j("Claw." + side)), (k * 0.05, -0.36, 0.08)), 0.025, 0.12, 4,
                    HORN, j("Claw." + side), top_radius=0)
        part("Leg." + side, (0, -0.17, 0), (0.2, 0.38, 0.22), HIDE)
        part("Shin." + side, (0, -0.19, 0.03), (0.17, 0.4, 0.19), HIDE)
        part("Shin." + side, (0, -0.39, 0.1), (0.2, 0.06, 0.3), HORN)
    m.blob(add(rig.rest(j("Chest")), (0, 0.35, -0.15)), 0.18, HIDE, rng, j("Chest"),
           (1.6, 0.8, 1.0))
    return m


def monster_clips():
    clips = {}

    def gait(period, amp, lean):
        return ({
            "Leg.L": sampled(period, 8, swing(X, amp)),
            "Leg.R": sampled(period, 8, swing(X, amp, 0.5)),
            "Shin.L": sampled(period, 8, lambda ph: quat(X, amp * max(0, math.sin(2 * math.pi * (ph + 0.25))))),
            "Shin.R": sampled(period, 8, lambda ph: quat(X, amp * max(0, math.sin(2 * math.pi * (ph + 0.75))))),
            "Arm.L": sampled(period, 8, swing(X, -amp * 0.7, 0, -15)),
            "Arm.R": sampled(period, 8, swing(X, -amp * 0.7, 0.5, -15)),
            "Chest": sampled(period, 2, lambda ph: quat(X, lean)),
        }, {"Hips": sampled(period, 8, lambda ph: (0, 0.8 + 0.05 * abs(math.sin(2 * math.pi * ph)), 0))})

    clips["Idle"] = ({
        "Chest": sampled(2.4, 4, swing(X, 4, 0, 10)),
        "Jaw": sampled(2.4, 4, lambda ph: quat(X, 8 + 8 * math.sin(2 * math.pi * ph))),
        "Arm.L": sampled(2.4, 4, swing(Z, 4, 0, 10)),
        "Arm.R": sampled(2.4, 4, swing(Z, 4, 0.5, -10)),
    }, {})
    clips["Walk"] = gait(1.1, 25, 15)
    clips["Run"] = gait(0.55, 45, 30)
    clips["Attack"] = ({
        "Arm.R": [(0, quat(X, -15)), (0.2, quat(X, -160)), (0.35, quat(X, 10)), (0.5, quat(X, -15))],
        "Arm.L": [(0, quat(X, -15)), (0.25, quat(X, -120)), (0.4, quat(X, 0)), (0.5, quat(X, -15))],
        "Jaw": [(0, quat(X, 5)), (0.2, quat(X, 35)), (0.5, quat(X, 5))],
        "Chest": [(0, quat(X, 10)), (0.25, quat(X, 35)), (0.5, quat(X, 10))],
    }, {})
    clips["Death"] = ({
        "Hips": [(0, quat(Z, 0)), (0.7, quat(Z, 70)), (1.2, quat(Z, 90))],
        "Arm.L": [(0, quat(X, 0)), (1.2, quat(X, -90))],
        "Head": [(0, quat(X, 0)), (1.2, quat(X, 30))],
    }, {"Hips": [(0, (0, 0.8, 0)), (0.7, (0.3, 0.5, 0)), (1.2, (0.4, 0.25, 0))]})
    return clips


MONSTER_PALETTE = [(96, 40, 34), (150, 110, 80), (220, 210, 180), (255, 210, 40), (60, 10, 12)]

# ---------------------------------------------------------------------------------------------
# Static models: items in the hand and on the body, drops, stations, structures, nature.

METAL, DARK, WOOD, LEATHER, CLOTH, GLASS, RED, BLUE, STONE, ORE, COAL, MEAT, COOKED, GOLD, \
    LEAF, BARK = range(16)
PROPS = [(170, 172, 180), (40, 40, 46), (140, 96, 52), (110, 70, 40), (200, 190, 160),
         (180, 220, 235), (200, 40, 50), (60, 120, 210), (130, 128, 122), (150, 90, 70),
         (30, 30, 32), (190, 70, 80), (140, 80, 40), (220, 180, 60), (60, 120, 50), (90, 62, 40)]


def planks(m, center, size, along, cell_a=WOOD, cell_b=BARK):
    """A panel of planks along axis `along` (0 = x, 1 = y)."""
    count = max(1, int(round(size[along] / 0.25)))
    for k in range(count):
        c = list(center)
        s = list(size)
        s[along] = size[along] / count * 0.96
        c[along] = center[along] - size[along] / 2 + (k + 0.5) * size[along] / count
        m.box(tuple(c), tuple(s), cell_a if k % 2 == 0 else cell_b)


def item_models():
    rng = random.Random(11)
    models = {}

    def new(name):
        models[name] = Mesh()
        return models[name]

    # Held items sit in the hand at the origin, the working end along +z.
    m = new("Sword")
    m.box((0, 0, 0.05), (0.05, 0.05, 0.16), LEATHER)
    m.box((0, 0, 0.14), (0.22, 0.04, 0.04), GOLD)
    m.box((0, 0, 0.5), (0.06, 0.015, 0.68), METAL)
    m = new("Axe")
    m.box((0, 0, 0.3), (0.04, 0.04, 0.75), WOOD)
    m.box((0, 0.06, 0.6), (0.02, 0.16, 0.16), METAL)
    m = new("Pickaxe")
    m.box((0, 0, 0.3), (0.04, 0.04, 0.75), WOOD)
    m.box((0, 0, 0.62), (0.03, 0.5, 0.05), METAL, rot=rot_x(0))
    m = new("Bow")
    for k in range(-3, 4):
        z = 0.05 - abs(k) * 0.03
        m.box((0, k * 0.12, z), (0.03, 0.13, 0.03), WOOD)
    m.box((0, 0, -0.05), (0.005, 0.8, 0.005), CLOTH)
    m = new("Rifle")
    m.box((0, 0.02, 0.45), (0.08, 0.1, 0.6), WOOD)
    m.box((0, 0.05, 0.75), (0.04, 0.04, 0.3), DARK)
    m.box((0, -0.08, 0.35), (0.05, 0.14, 0.06), DARK)
    m.box((0, 0.0, 0.05), (0.07, 0.14, 0.25), WOOD)
    m = new("Pistol")
    m.box((0, 0.04, 0.12), (0.05, 0.06, 0.24), DARK)
    m.box((0, -0.04, 0.02), (0.045, 0.12, 0.05), DARK)
    m = new("Arrow")
    m.box((0, 0, 0.3), (0.015, 0.015, 0.6), WOOD)
    m.prism((0, 0, 0.63), 0.025, 0.06, 4, METAL, top_radius=0, axis=2)
    m.box((0, 0, 0.03), (0.005, 0.05, 0.06), RED)
    # Worn items, around the mount at the origin.
    m = new("IronHelmet")
    m.box((0, 0.04, 0), (0.3, 0.14, 0.3), METAL)
    m.box((0, -0.05, 0.12), (0.06, 0.12, 0.04), METAL)
    m = new("LeatherCap")
    m.box((0, 0.03, 0), (0.28, 0.08, 0.28), LEATHER)
    m.box((0, 0.0, 0.15), (0.26, 0.02, 0.08), LEATHER)
    m = new("LeatherJacket")
    m.box((0, 0, 0), (0.48, 0.4, 0.27), LEATHER)
    m = new("LeatherPants")
    for x in (-0.1, 0.1):
        m.box((x, -0.2, 0), (0.17, 0.45, 0.18), LEATHER)
    m = new("LeatherBoots")
    for x in (-0.11, 0.11):
        m.box((x, 0.02, 0.05), (0.15, 0.14, 0.28), DARK)
    # Things that lie about.
    # Bottles are made large enough to be seen lying in the grass from a few steps away.
    m = new("HealthPotion")
    m.prism((0, 0.16, 0), 0.14, 0.32, 6, RED)
    m.prism((0, 0.38, 0), 0.05, 0.12, 6, GLASS)
    m = new("WaterBottle")
    m.prism((0, 0.22, 0), 0.13, 0.44, 6, BLUE)
    m.prism((0, 0.49, 0), 0.05, 0.1, 6, DARK)
    m = new("RawMeat")
    m.blob((0, 0.07, 0), 0.12, MEAT, rng, squash=(1.3, 0.6, 1))
    m = new("CookedMeat")
    m.blob((0, 0.07, 0), 0.12, COOKED, rng, squash=(1.3, 0.6, 1))
    m = new("Wood")
    for k, y in enumerate((0.06, 0.06, 0.17)):
        m.prism((-0.12 + k * 0.12 if k < 2 else 0, y, 0), 0.06, 0.5, 6, BARK, axis=2)
    m = new("Stone")
    m.blob((0, 0.1, 0), 0.15, STONE, rng)
    m = new("Coal")
    m.blob((0, 0.08, 0), 0.12, COAL, rng)
    m = new("IronOre")
    m.blob((0, 0.1, 0), 0.15, ORE, rng)
    m = new("IronIngot")
    m.box((0, 0.04, 0), (0.12, 0.08, 0.28), METAL)
    m = new("Cloth")
    m.box((0, 0.03, 0), (0.35, 0.06, 0.3), CLOTH)
    m = new("AmmoBox")
    m.box((0, 0.08, 0), (0.3, 0.16, 0.2), DARK)
    m.box((0, 0.165, 0), (0.31, 0.02, 0.21), GOLD)
    # Stations and structures, standing on the origin.
    # Stations match their colliders: the furnace 1.2 x 1.8 x 1.2, the box 1.4 x 1.7 x 0.8.
    m = new("Furnace")
    m.box((0, 0.35, 0), (1.2, 0.7, 1.2), STONE)
    m.box((0, 1.0, 0), (1.1, 0.6, 1.1), STONE)
    m.box((0, 1.5, 0), (0.9, 0.4, 0.9), STONE)
    m.box((0.3, 1.75, -0.3), (0.3, 0.1, 0.3), DARK)
    m.box((0, 0.72, 0.01), (1.22, 0.06, 1.22), DARK)
    m = new("StorageBox")
    planks(m, (0, 0.85, 0), (1.4, 1.7, 0.8), 1)
    for y in (0.2, 1.5):
        m.box((0, y, 0), (1.44, 0.08, 0.84), METAL)
    m.box((0, 0.9, 0.41), (0.14, 0.18, 0.03), GOLD)
    return models


def structure_models():
    models = {}

    # Sizes match the structures' colliders.
    m = models["WoodenFoundation"] = Mesh()
    m.box((0, 0.2, 0), (2, 0.4, 2), STONE)
    planks(m, (0, 0.45, 0), (2, 0.1, 2), 0)
    m = models["WoodenFloor"] = Mesh()
    planks(m, (0, 0.1, 0), (2, 0.2, 2), 0)
    m = models["WoodenWall"] = Mesh()
    planks(m, (0, 1, 0), (1.8, 2, 0.2), 1)
    for x in (-0.95, 0.95):
        m.box((x, 1, 0), (0.1, 2, 0.24), BARK)
    m = models["DoorwayPost"] = Mesh()
    planks(m, (0, 1.25, 0), (0.75, 2.5, 0.2), 1)
    m = models["DoorwayLintel"] = Mesh()
    m.box((0, 0.15, 0), (1.5, 0.3, 0.22), BARK)
    m = models["WoodenDoor"] = Mesh()
    planks(m, (0.75, 1.1, 0), (1.5, 2.2, 0.1), 0, BARK, WOOD)
    m.box((0.75, 0.6, 0), (1.4, 0.12, 0.14), WOOD)
    m.box((0.75, 1.7, 0), (1.4, 0.12, 0.14), WOOD)
    m.box((1.35, 1.1, 0.07), (0.08, 0.08, 0.06), METAL)
    return models


def nature_models():
    models = {}
    rng = random.Random(3)
    for k in range(3):
        m = models["Tree%d" % k] = Mesh()
        height = 4 + k * 1.2
        m.prism((0, height * 0.25, 0), 0.22, height * 0.5, 6, BARK, top_radius=0.16)
        for layer in range(3):
            y = height * (0.45 + layer * 0.2)
            r = (1.6 - layer * 0.4) * (1 + 0.1 * k)
            m.prism((0, y, 0), r, height * 0.32, 7, LEAF, top_radius=0)
    for k in range(3):
        m = models["Rock%d" % k] = Mesh()
        m.blob((0, 0.25, 0), 0.9 + 0.3 * k, STONE, rng, squash=(1.2, 0.7, 1.0), rough=0.3)
        m.blob((0.7, 0.1, 0.3), 0.45, STONE, rng, rough=0.3)
    return models


def main():
    ROOT.mkdir(parents=True, exist_ok=True)
    rig = humanoid_rig()
    mesh = humanoid_mesh(rig)
    clips = humanoid_clips()
    for name, palette in CLASS_PALETTES.items():
        skinned_model("Humanoid" + name, rig, mesh, palette, clips)
    mrig = monster_rig()
    skinned_model("Monster", mrig, monster_mesh(mrig), MONSTER_PALETTE, monster_clips())
    for group in (item_models(), structure_models(), nature_models()):
        for name, m in group.items():
            static_model(name, m, PROPS)


if __name__ == "__main__":
    main()
