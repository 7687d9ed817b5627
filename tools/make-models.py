"""Builds the story scene's models: content/Models/<CharacterId>.glb and <StoryId>.glb.

Run inside Blender (tools/make-models.sh does it):

    blender --background --factory-startup --python tools/make-models.py -- --out content/Models
        [--preview /tmp/models-preview] [--sheet doc/models.png] [ID ...]

Every model is built from code out of a few primitive shapes (surfaces of revolution, flat
prisms, tubes), so the files are remade byte for byte from this script alone. Characters
are one skinned mesh (each part follows one bone, weight 1) plus a small mouth mesh that
carries the "MouthOpen" shape key, so the morph target's data is only the mouth's. They
have an "Idle" and a "Talking" action. Story objects are one static mesh.

Blender works in Z-up with the front at -Y; the glTF exporter turns that into Y-up with
the front at +Z. Characters are drawn in "design units" (about 1 tall) and scaled to the
height in their character file.
"""
import json
import math
import os
import struct
import sys

import bpy
from mathutils import Matrix, Quaternion, Vector

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONTENT = os.path.join(ROOT, "content")
FPS = 24
MAX_BYTES = 150_000  # 150 KB, read either way (1000 or 1024), with room to spare
MAX_TRIANGLES = 5000


def hex_color(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# ---------------------------------------------------------------------------------------
# Geometry: a growing list of vertices and faces, each vertex bound to one bone.


class Parts:
    def __init__(self):
        self.verts = []
        self.faces = []
        self.face_mats = []
        self.vert_bone = []
        self.materials = []  # names, in first-use order

    def mat(self, name):
        if name not in self.materials:
            self.materials.append(name)
        return self.materials.index(name)

    def add_vert(self, co, bone):
        self.verts.append(tuple(round(c, 6) for c in co))
        self.vert_bone.append(bone)
        return len(self.verts) - 1

    def add_face(self, idx, material):
        self.faces.append(tuple(idx))
        self.face_mats.append(self.mat(material))


def frame(origin=(0, 0, 0), axis=None, scale=(1, 1, 1), rotate=None):
    """A transform: scale, then turn local +Z onto `axis` (or apply `rotate`), then move."""
    m = Matrix.Diagonal((scale[0], scale[1], scale[2], 1.0))
    if axis is not None:
        q = Vector((0, 0, 1)).rotation_difference(Vector(axis).normalized())
        m = q.to_matrix().to_4x4() @ m
    if rotate is not None:
        m = rotate.to_4x4() @ m
    return Matrix.Translation(Vector(origin)) @ m


def euler(x=0.0, y=0.0, z=0.0):
    """A rotation from degrees about world X, then Y, then Z."""
    return (Matrix.Rotation(math.radians(z), 3, "Z") @ Matrix.Rotation(math.radians(y), 3, "Y")
            @ Matrix.Rotation(math.radians(x), 3, "X"))


def lathe(parts, profile, segs, material, bone, m=Matrix(), arc=None, paint=None):
    """A surface of revolution about local Z from (radius, z) points, bottom to top.

    A point of radius 0 is a pole; open ends of a full turn are capped. `arc` (from, to in
    degrees, 0 = front) makes an open strip. `paint(ring, angle, z)` may return another
    material for the band between ring and ring + 1.
    """
    full = arc is None
    a0, a1 = (0.0, 360.0) if full else arc
    count = segs if full else segs + 1
    angles = [a0 + (a1 - a0) * j / segs for j in range(count)]
    rings = []
    for r, z in profile:
        if r == 0:
            rings.append([parts.add_vert(m @ Vector((0, 0, z)), bone)])
            continue
        ring = []
        for a in angles:
            # Angle 0 points to the front (-Y), growing towards +X.
            t = math.radians(a)
            ring.append(parts.add_vert(m @ Vector((r * math.sin(t), -r * math.cos(t), z)), bone))
        rings.append(ring)
    spans = segs
    for i in range(len(rings) - 1):
        lo, hi = rings[i], rings[i + 1]
        zmid = (profile[i][1] + profile[i + 1][1]) / 2
        for j in range(spans):
            jn = (j + 1) % count
            amid = (angles[j] + (a1 - a0) / segs / 2) % 360
            mat = paint(i, amid, zmid) if paint else None
            mat = mat or material
            if len(lo) == 1:
                parts.add_face((lo[0], hi[jn], hi[j]), mat)
            elif len(hi) == 1:
                parts.add_face((lo[j], lo[jn], hi[0]), mat)
            else:
                parts.add_face((lo[j], lo[jn], hi[jn], hi[j]), mat)
    if full:
        if len(rings[0]) > 1:
            parts.add_face(list(reversed(rings[0])), material)
        if len(rings[-1]) > 1:
            parts.add_face(rings[-1], material)


def sphere(parts, center, radii, material, bone, segs=12, rings=7, rotate=None, paint=None):
    profile = []
    for i in range(rings + 1):
        t = math.pi * i / rings
        profile.append((round(math.sin(t), 6) if 0 < i < rings else 0, -math.cos(t)))
    lathe(parts, profile, segs, material, bone, frame(center, scale=radii, rotate=rotate),
          paint=paint)


def tube(parts, a, b, r0, r1, material, bone, segs=8):
    """A capped frustum from point a (radius r0) to point b (radius r1)."""
    a, b = Vector(a), Vector(b)
    lathe(parts, [(r0, 0.0), (r1, (b - a).length)], segs, material, bone, frame(a, axis=b - a))


def prism(parts, outline, depth, material, bone, m=Matrix()):
    """A flat shape from a 2D outline in local XY, `depth` thick in Z."""
    # Faces wind counter-clockwise seen from outside, so a clockwise outline is turned.
    area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(outline, outline[1:] + outline[:1]))
    if area < 0:
        outline = list(reversed(outline))
    front = [parts.add_vert(m @ Vector((x, y, depth / 2)), bone) for x, y in outline]
    back = [parts.add_vert(m @ Vector((x, y, -depth / 2)), bone) for x, y in outline]
    parts.add_face(front, material)
    parts.add_face(list(reversed(back)), material)
    n = len(outline)
    for i in range(n):
        k = (i + 1) % n
        parts.add_face((back[i], back[k], front[k], front[i]), material)


def box(parts, center, size, material, bone, rotate=None):
    sx, sy, sz = size[0] / 2, size[1] / 2, size[2] / 2
    outline = [(-sx, -sy), (sx, -sy), (sx, sy), (-sx, sy)]
    prism(parts, outline, size[2], material, bone, frame(center, rotate=rotate))


def torus(parts, center, major, minor, material, bone, segs=16, sides=6, axis=(0, 0, 1)):
    m = frame(center, axis=axis)
    ids = []
    for i in range(segs):
        u = 2 * math.pi * i / segs
        row = []
        for j in range(sides):
            v = 2 * math.pi * j / sides
            r = major + minor * math.cos(v)
            row.append(parts.add_vert(
                m @ Vector((r * math.cos(u), r * math.sin(u), minor * math.sin(v))), bone))
        ids.append(row)
    for i in range(segs):
        for j in range(sides):
            a, b = ids[i][j], ids[(i + 1) % segs][j]
            c, d = ids[(i + 1) % segs][(j + 1) % sides], ids[i][(j + 1) % sides]
            parts.add_face((a, b, c, d), material)


def star(points, outer, inner):
    out = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        t = math.radians(90 + 180.0 * i / points)
        out.append((r * math.cos(t), r * math.sin(t)))
    return out


FACING = Matrix.Rotation(math.radians(90), 3, "X")  # local XY plane upright, facing -Y


# ---------------------------------------------------------------------------------------
# Blender objects


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    return scene


def material(name, color, roughness=0.7, metallic=0.0):
    mat = bpy.data.materials.get(name)
    if mat:
        return mat
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*srgb_to_linear(color), 1.0)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Metallic"].default_value = metallic
    mat.diffuse_color = (*srgb_to_linear(color), 1.0)
    return mat


def srgb_to_linear(color):
    def one(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return tuple(one(c) for c in color)


def make_mesh(name, parts, palette, scale=1.0, rig=None):
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata([tuple(c * scale for c in v) for v in parts.verts], [], parts.faces)
    for mname in parts.materials:
        color, rough, metal = palette[mname]
        mesh.materials.append(material(mname, color, rough, metal))
    mesh.polygons.foreach_set("material_index", parts.face_mats)
    mesh.polygons.foreach_set("use_smooth", [True] * len(parts.faces))
    mesh.use_auto_smooth = True
    mesh.auto_smooth_angle = math.radians(48)
    mesh.validate()
    mesh.update()
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    if rig is not None:
        groups = {}
        for bone in sorted(set(parts.vert_bone)):
            groups[bone] = obj.vertex_groups.new(name=bone)
        by_bone = {}
        for i, bone in enumerate(parts.vert_bone):
            by_bone.setdefault(bone, []).append(i)
        for bone, ids in sorted(by_bone.items()):
            groups[bone].add(ids, 1.0, "REPLACE")
        obj.parent = rig
        mod = obj.modifiers.new("Armature", "ARMATURE")
        mod.object = rig
    return obj


def make_rig(name, bones, scale):
    data = bpy.data.armatures.new(name)
    rig = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    for bname, head, tail, parent in bones:
        b = data.edit_bones.new(bname)
        b.head = Vector(head) * scale
        b.tail = Vector(tail) * scale
        b.roll = 0.0
        if parent:
            b.parent = data.edit_bones[parent]
    bpy.ops.object.mode_set(mode="OBJECT")
    return rig


# ---------------------------------------------------------------------------------------
# Characters


SKIN = ((0.96, 0.78, 0.62), 0.6, 0.0)
WHITE = ((0.97, 0.97, 0.95), 0.4, 0.0)
PUPIL = ((0.10, 0.09, 0.12), 0.3, 0.0)
MOUTH = ((0.45, 0.09, 0.12), 0.6, 0.0)


class Figure:
    """The common body of a character, in design units, with its parts' colours."""

    def __init__(self, palette):
        self.p = Parts()
        self.mouth = Parts()
        self.palette = dict(palette)
        self.palette.setdefault("Skin", SKIN)
        self.palette.setdefault("EyeWhite", WHITE)
        self.palette.setdefault("Pupil", PUPIL)
        self.palette.setdefault("Mouth", MOUTH)
        # Head: an ellipsoid; the face is on its -Y side.
        self.head_c = Vector((0, 0, 0.74))
        self.head_r = Vector((0.2, 0.185, 0.19))
        self.shoulder = 0.5
        self.bones = []
        self.mouth_center = None
        self.open_mouth = []

    def face_y(self, x, z, out=0.0):
        """The head's front surface at (x, z), moved `out` further forward."""
        c, r = self.head_c, self.head_r
        k = 1 - (x / r.x) ** 2 - ((z - c.z) / r.z) ** 2
        return c.y - r.y * math.sqrt(max(k, 0.0)) - out

    def head(self, mat="Skin", ears=True):
        sphere(self.p, self.head_c, self.head_r, mat, "head", segs=18, rings=10)
        if ears:
            for s in (-1, 1):
                sphere(self.p, (s * 0.195, 0.0, 0.73), (0.03, 0.035, 0.045), mat, "head",
                       segs=8, rings=5)

    def face(self, eye_x=0.075, eye_z=0.765, eye_r=(0.045, 0.03, 0.055), brow="Hair",
             brow_z=0.845, nose="Skin", nose_r=0.028, mouth_z=0.655, mouth_w=0.05):
        for s, side in ((-1, "R"), (1, "L")):
            x = s * eye_x
            y = self.face_y(x, eye_z, -0.012)
            bone = "eye." + side
            sphere(self.p, (x, y, eye_z), eye_r, "EyeWhite", bone, segs=12, rings=7)
            front = y - eye_r[1]
            px = x - s * eye_r[0] * 0.15
            sphere(self.p, (px, front + 0.008, eye_z - 0.006),
                   (eye_r[0] * 0.58, 0.012, eye_r[2] * 0.6), "Pupil", bone, segs=10, rings=5)
            sphere(self.p, (px + s * eye_r[0] * 0.2, front - 0.003, eye_z + eye_r[2] * 0.2),
                   (0.009, 0.006, 0.009), "EyeWhite", bone, segs=6, rings=3)
            self.bones.append((bone, (x, y, eye_z), (x, y, eye_z + 0.05), "head"))
            if brow:
                bz = brow_z
                inner = (s * (eye_x - 0.035), self.face_y(s * (eye_x - 0.035), bz, -0.006),
                         bz - 0.004)
                outer = (s * (eye_x + 0.04), self.face_y(s * (eye_x + 0.04), bz, -0.006),
                         bz + 0.008)
                tube(self.p, inner, outer, 0.012, 0.01, brow, "head", segs=6)
        if nose:
            sphere(self.p, (0, self.face_y(0, 0.71, -0.01), 0.71), (nose_r, nose_r, nose_r * 0.9),
                   nose, "head", segs=8, rings=5)
        self.mouth_at(mouth_z, mouth_w)

    def mouth_at(self, z, w, h=0.034, out=0.012):
        """The mouth: an oval that the shape key opens from a thin smiling line."""
        y = self.face_y(0, z, out)
        self.mouth_center = Vector((0, y, z))
        start = len(self.mouth.verts)
        sphere(self.mouth, (0, y, z), (w, 0.018, h), "Mouth", "head", segs=14, rings=6)
        closed = []
        for i in range(start, len(self.mouth.verts)):
            vx, vy, vz = self.mouth.verts[i]
            self.open_mouth.append((vx, vy, vz - (h * 0.35 if vz < z else 0.0)))
            # Closed: flattened to a 14% line that curves up at the corners (a smile).
            cz = z + (vz - z) * 0.14 + 2.8 * vx * vx
            closed.append((vx, vy, cz))
        for i, co in enumerate(closed):
            self.mouth.verts[start + i] = co

    def torso(self, mat, profile=None, paint=None):
        profile = profile or [(0, 0.16), (0.12, 0.165), (0.155, 0.22), (0.165, 0.3),
                              (0.162, 0.38), (0.15, 0.45), (0.125, 0.51), (0.08, 0.55),
                              (0, 0.57)]
        lathe(self.p, profile, 16, mat, "spine", frame(scale=(1, 0.82, 1)), paint=paint)

    def legs(self, mat, shoe="Shoe", length=0.16):
        for s in (-1, 1):
            tube(self.p, (s * 0.065, 0, 0.05), (s * 0.065, 0, 0.05 + length), 0.045, 0.05, mat,
                 "root", segs=8)
            sphere(self.p, (s * 0.068, -0.025, 0.04), (0.052, 0.078, 0.04), shoe, "root",
                   segs=10, rings=5)

    def arms(self, sleeve, hand="Skin", forearm=None, length=1.0):
        forearm = forearm or sleeve
        sh_z = self.shoulder
        for s, side in ((-1, "R"), (1, "L")):
            shoulder = Vector((s * 0.14, 0.0, sh_z))
            elbow = Vector((s * 0.205, 0.0, sh_z - 0.15 * length))
            wrist = Vector((s * 0.215, -0.11 * length, sh_z - 0.21 * length))
            sphere(self.p, shoulder, (0.052, 0.05, 0.052), sleeve, "upperarm." + side, segs=10,
                   rings=5)
            tube(self.p, shoulder, elbow, 0.048, 0.042, sleeve, "upperarm." + side, segs=8)
            sphere(self.p, elbow, (0.042, 0.042, 0.042), forearm, "forearm." + side, segs=8,
                   rings=4)
            tube(self.p, elbow, wrist, 0.041, 0.036, forearm, "forearm." + side, segs=8)
            sphere(self.p, wrist + (wrist - elbow).normalized() * 0.025, (0.042, 0.042, 0.042),
                   hand, "forearm." + side, segs=8, rings=5)
            self.bones.append(("upperarm." + side, tuple(shoulder), tuple(elbow), "spine"))
            self.bones.append(("forearm." + side, tuple(elbow), tuple(wrist), "upperarm." + side))

    def hand(self, side):
        """Where a hand holds things (in front of its wrist)."""
        s = 1 if side == "L" else -1
        return Vector((s * 0.215, -0.16, self.shoulder - 0.235))

    def hair_cap(self, mat, front_z=0.8, back_z=0.6, thick=0.018, segs=18):
        """Hair as a shell over the head that comes lower at the back than at the front."""
        c, r = self.head_c, self.head_r + Vector((thick, thick, thick))
        cut = (front_z - c.z) / r.z

        profile = []
        for i in range(11):
            t = math.pi * i / 10
            profile.append((math.sin(t) if i < 10 else 0, -math.cos(t)))
        # A full shell, then drop the faces in front below the fringe and behind below the
        # nape by building only the top part and a back flap.
        top = [(rr, zz) for rr, zz in profile if zz >= cut - 1e-6]
        lathe(self.p, [(top[0][0], cut)] + top[1:], segs, mat, "head",
              frame(c, scale=r))
        back_cut = (back_z - c.z) / r.z
        flap = [(rr, zz) for rr, zz in profile if back_cut - 1e-6 <= zz <= cut + 1e-6]
        if len(flap) >= 2:
            lathe(self.p, flap, 10, mat, "head", frame(c, scale=r), arc=(95, 265))
        return r

    def rig(self, height, extra=()):
        # Scaled so that the highest point (a hat's top) is at the file's height.
        top = max(v[2] for v in self.p.verts + self.mouth.verts)
        scale = height / top
        bones = [("root", (0, 0, 0), (0, 0, 0.12), None),
                 ("spine", (0, 0, 0.18), (0, 0, self.shoulder + 0.03), "root"),
                 ("head", (0, 0, self.shoulder + 0.03), (0, 0, 0.95), "spine")]
        bones += list(extra) + self.bones
        return bones, scale


def build_character(cid, height, fig):
    reset()
    bones, scale = fig.rig(height)
    rig = make_rig(cid, bones, scale)
    body = make_mesh(cid + "Body", fig.p, fig.palette, scale, rig)
    mouth = make_mesh(cid + "Mouth", fig.mouth, fig.palette, scale, rig)
    mouth.shape_key_add(name="Basis")
    key = mouth.shape_key_add(name="MouthOpen", from_mix=False)
    for i, co in enumerate(fig.open_mouth):
        key.data[i].co = Vector(co) * scale
    mouth.data.shape_keys.use_relative = True
    animate(rig, fig)
    return [rig, body, mouth]


def world_rot(rig, bone, axis, degrees):
    """A pose rotation in the bone's own frame that turns it by `degrees` about a world axis."""
    rest = rig.data.bones[bone].matrix_local.to_quaternion()
    q = Quaternion(Vector(axis), math.radians(degrees))
    return rest.inverted() @ q @ rest


def bake(rig, name, length, channels):
    """An action of `length` frames from functions of the phase (0 to 1), keyed every 2
    frames with linear steps; first and last keys match so it loops."""
    action = bpy.data.actions.new(name)
    rig.animation_data.action = action
    for bone, kind, fn in channels:
        pb = rig.pose.bones[bone]
        pb.rotation_mode = "QUATERNION"
        for f in range(0, length + 1, 2):
            phase = (f % length) / length
            if kind == "rot":
                q = Quaternion()
                for axis, deg in fn(phase):
                    q = world_rot(rig, bone, axis, deg) @ q
                pb.rotation_quaternion = q
                pb.keyframe_insert("rotation_quaternion", frame=f, group=bone)
            elif kind == "scale":
                pb.scale = fn(phase)
                pb.keyframe_insert("scale", frame=f, group=bone)
            elif kind == "loc":
                pb.location = fn(phase)
                pb.keyframe_insert("location", frame=f, group=bone)
        pb.rotation_quaternion = Quaternion()
        pb.scale = (1, 1, 1)
        pb.location = (0, 0, 0)
    for fc in action.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = "LINEAR"
    track = rig.animation_data.nla_tracks.new()
    track.name = name
    track.strips.new(name, 0, action)
    rig.animation_data.action = None
    return action


def blink(phase):
    # One blink near the end of the loop: eyes close over 2 frames and open over 2.
    d = abs(phase - 0.8) * 72
    s = 1.0 if d >= 4 else 0.1 + 0.9 * (d / 4)
    return (1.0, s, 1.0)


def animate(rig, fig):
    rig.animation_data_create()
    sin = lambda p, n=1, off=0.0: math.sin(2 * math.pi * (n * p + off))  # noqa: E731
    front = (0, 1, 0)  # Blender +Y is the character's back; a turn about it is a sway
    side = (1, 0, 0)
    up = (0, 0, 1)
    idle = [
        ("spine", "rot", lambda p: [(front, 2.2 * sin(p))]),
        ("head", "rot", lambda p: [(front, -1.6 * sin(p)), (side, 2.0 * sin(p, 2, 0.25))]),
        ("upperarm.L", "rot", lambda p: [(front, 3.0 + 2.0 * sin(p, 2))]),
        ("upperarm.R", "rot", lambda p: [(front, -3.0 - 2.0 * sin(p, 2))]),
        ("eye.L", "scale", blink),
        ("eye.R", "scale", blink),
    ]
    talking = [
        ("spine", "rot", lambda p: [(up, 5.0 * sin(p)), (side, -2.0 * sin(p, 2))]),
        ("head", "rot", lambda p: [(side, -7.0 * sin(p, 2)), (front, 3.0 * sin(p, 1, 0.25))]),
        ("upperarm.R", "rot", lambda p: [(side, -50.0 * (0.5 - 0.5 * math.cos(2 * math.pi * p))),
                                         (front, -10.0 * (0.5 - 0.5 * math.cos(2 * math.pi * p)))]),
        ("forearm.R", "rot", lambda p: [(side, -32.0 * (0.5 - 0.5 * math.cos(2 * math.pi * p))
                                         + 6.0 * sin(p, 3))]),
        ("upperarm.L", "rot", lambda p: [(side, -6.0 * (0.5 - 0.5 * math.cos(2 * math.pi * p)))]),
    ]
    bake(rig, "Idle", 72, idle)
    bake(rig, "Talking", 48, talking)


# The characters. Each returns its Figure.


def vasco():
    navy = (0.11, 0.17, 0.36)
    fig = Figure({"Shirt": ((0.97, 0.97, 0.95), 0.7, 0.0), "Stripe": (navy, 0.7, 0.0),
                  "Trousers": (navy, 0.8, 0.0), "Shoe": ((0.12, 0.1, 0.1), 0.5, 0.0),
                  "Scarf": (hex_color("#F2BF33"), 0.6, 0.0), "Hair": ((0.85, 0.85, 0.86), 0.8, 0.0),
                  "Cap": ((0.98, 0.98, 0.97), 0.5, 0.0), "Band": (navy, 0.6, 0.0),
                  "Visor": ((0.08, 0.08, 0.1), 0.3, 0.0), "Badge": ((0.95, 0.75, 0.2), 0.3, 0.6),
                  "Skin": ((0.98, 0.80, 0.62), 0.6, 0.0)})

    def stripes(ring, angle, z):
        return "Stripe" if int((z - 0.16) / 0.045) % 2 == 1 else None

    profile = [(0, 0.16), (0.12, 0.165)] + [(0.155 + 0.012 * math.sin(math.pi * (z - 0.2) / 0.3),
                                             z) for z in [0.2 + 0.045 * i for i in range(7)]] + \
        [(0.12, 0.52), (0.075, 0.555), (0, 0.57)]
    fig.torso("Shirt", profile, stripes)
    fig.legs("Trousers")
    fig.arms("Shirt", forearm="Stripe")
    fig.head()
    fig.face(brow="Hair")
    # Grey hair showing under the cap at the back and sides.
    lathe(fig.p, [(0.17, 0.0), (0.205, 0.025), (0.2, 0.08)], 14, "Hair", "head",
          frame((0, 0.03, 0.78)), arc=(70, 290))
    # Neckerchief: a knot and two tails on the chest.
    sphere(fig.p, (0, -0.125, 0.5), (0.045, 0.03, 0.035), "Scarf", "spine", segs=8, rings=5)
    for s in (-1, 1):
        prism(fig.p, [(0, 0), (s * 0.05, -0.08), (s * 0.01, -0.09)][::s], 0.015, "Scarf",
              "spine", frame((0, -0.14, 0.49), rotate=FACING @ euler(x=-12)))
    # Captain's cap: crown, navy band, black visor, gold badge.
    c = fig.head_c
    lathe(fig.p, [(0, 0.0), (0.19, 0.0), (0.2, 0.012), (0.21, 0.05), (0.19, 0.06), (0, 0.062)],
          18, "Cap", "head", frame((0, 0.01, c.z + 0.135), rotate=euler(x=-8)))
    lathe(fig.p, [(0.186, -0.005), (0.192, 0.0), (0.192, 0.04), (0.186, 0.045)], 18, "Band",
          "head", frame((0, 0.012, c.z + 0.1), rotate=euler(x=-8)))
    lathe(fig.p, [(0, 0), (0.19, 0), (0.19, 0.012), (0, 0.012)], 18, "Visor", "head",
          frame((0, -0.075, c.z + 0.1), scale=(0.72, 0.62, 1), rotate=euler(x=14)))
    sphere(fig.p, (0, fig.face_y(0, c.z + 0.15, -0.04) - 0.005, c.z + 0.155), (0.025, 0.01, 0.02),
           "Badge", "head", segs=8, rings=4)
    return fig


def rosa():
    blue = hex_color("#4C73D9")
    fig = Figure({"Cardigan": (blue, 0.8, 0.0), "Skirt": ((0.16, 0.22, 0.42), 0.8, 0.0),
                  "Shoe": ((0.35, 0.16, 0.12), 0.5, 0.0), "Hair": ((0.45, 0.27, 0.16), 0.8, 0.0),
                  "Frame": ((0.15, 0.12, 0.12), 0.3, 0.2), "Cover": ((0.72, 0.14, 0.16), 0.6, 0.0),
                  "Pages": ((0.97, 0.93, 0.8), 0.8, 0.0), "Gold": ((0.95, 0.75, 0.25), 0.3, 0.7),
                  "Skin": ((0.97, 0.80, 0.68), 0.6, 0.0), "Collar": WHITE})

    def paint(ring, angle, z):
        if z < 0.3:
            return "Skirt"
        return "Collar" if z > 0.5 and (angle < 30 or angle > 330) else None

    profile = [(0, 0.16), (0.17, 0.165), (0.19, 0.2), (0.175, 0.26), (0.16, 0.3), (0.15, 0.38),
               (0.145, 0.45), (0.12, 0.51), (0.075, 0.555), (0, 0.57)]
    fig.torso("Cardigan", profile, paint)
    fig.legs("Skin", length=0.12)
    fig.arms("Cardigan")
    fig.head(ears=False)
    fig.face(brow="Hair", eye_x=0.078)
    fig.hair_cap("Hair", front_z=0.83, back_z=0.62)
    # Fringe locks on the forehead, and a bun on top.
    for s in (-1, 1):
        sphere(fig.p, (s * 0.06, fig.face_y(s * 0.06, 0.86, -0.01), 0.87), (0.09, 0.05, 0.045),
               "Hair", "head", segs=10, rings=5, rotate=euler(y=-s * 18))
    sphere(fig.p, (0, 0.03, 0.96), (0.085, 0.08, 0.07), "Hair", "head", segs=12, rings=6)
    # Round glasses: two rims, a bridge and the arms to the ears.
    ez = 0.765
    for s in (-1, 1):
        x = s * 0.078
        torus(fig.p, (x, fig.face_y(x, ez, 0.028), ez), 0.056, 0.0075, "Frame", "head",
              segs=16, sides=5, axis=(-s * 0.34, 0.94, 0))  # turned a little to follow the face
        tube(fig.p, (s * 0.133, fig.face_y(s * 0.133, ez, 0.03), ez + 0.005),
             (s * 0.198, -0.02, 0.75), 0.007, 0.007, "Frame", "head", segs=5)
    tube(fig.p, (-0.024, fig.face_y(0.024, ez, 0.03), ez + 0.008),
         (0.024, fig.face_y(0.024, ez, 0.03), ez + 0.008), 0.007, 0.007, "Frame", "head", segs=5)
    # A red book in the left hand, upright, its cover to the front.
    h = fig.hand("L") + Vector((-0.03, -0.03, 0.04))
    rot = euler(z=-15)
    box(fig.p, h, (0.13, 0.17, 0.05), "Pages", "forearm.L", rotate=rot @ FACING)
    box(fig.p, h + rot @ Vector((0, -0.027, 0)), (0.14, 0.18, 0.008), "Cover", "forearm.L",
        rotate=rot @ FACING)
    box(fig.p, h + rot @ Vector((0, 0.027, 0)), (0.14, 0.18, 0.008), "Cover", "forearm.L",
        rotate=rot @ FACING)
    box(fig.p, h + rot @ Vector((-0.068, 0, 0)), (0.012, 0.18, 0.062), "Cover", "forearm.L",
        rotate=rot @ FACING)
    box(fig.p, h + rot @ Vector((0.0, -0.032, 0.02)), (0.07, 0.012, 0.003), "Gold",
        "forearm.L", rotate=rot @ FACING)
    return fig


def felipe():
    orange = hex_color("#E68033")
    fig = Figure({"Shirt": (orange, 0.8, 0.0), "Apron": ((0.98, 0.98, 0.96), 0.8, 0.0),
                  "Trousers": ((0.3, 0.2, 0.15), 0.8, 0.0), "Shoe": ((0.15, 0.1, 0.08), 0.5, 0.0),
                  "Hair": ((0.22, 0.14, 0.1), 0.8, 0.0), "Hat": ((1.0, 1.0, 1.0), 0.7, 0.0),
                  "Bread": ((0.85, 0.55, 0.22), 0.8, 0.0), "Crust": ((0.6, 0.33, 0.12), 0.8, 0.0),
                  "Skin": ((0.93, 0.72, 0.55), 0.6, 0.0)})

    def apron(ring, angle, z):
        # The skirt wraps the front half; the bib is narrower and reaches the chest.
        if z < 0.43 and (angle < 85 or angle > 275):
            return "Apron"
        if z < 0.53 and (angle < 35 or angle > 325):
            return "Apron"
        return None

    profile = [(0, 0.16), (0.13, 0.165), (0.165, 0.22), (0.18, 0.3), (0.178, 0.38),
               (0.16, 0.45), (0.13, 0.51), (0.08, 0.55), (0, 0.57)]
    fig.torso("Shirt", profile, apron)
    fig.legs("Trousers")
    fig.arms("Shirt", forearm="Skin")
    fig.head()
    fig.face(brow="Hair", mouth_z=0.64)
    # A big moustache under the nose.
    for s in (-1, 1):
        sphere(fig.p, (s * 0.04, fig.face_y(s * 0.04, 0.678, 0.0), 0.678), (0.05, 0.02, 0.022),
               "Hair", "head", segs=10, rings=5, rotate=euler(y=s * 14))
    # Toque: a band and a puffed crown with a few pleats.
    c = fig.head_c
    lathe(fig.p, [(0.188, 0.0), (0.192, 0.05), (0.19, 0.06)], 18, "Hat", "head",
          frame((0, 0.012, c.z + 0.11), rotate=euler(x=-6)))
    puff = [(0.19, 0.06), (0.23, 0.1), (0.25, 0.15), (0.24, 0.19), (0.2, 0.22), (0.12, 0.235),
            (0, 0.24)]
    lathe(fig.p, puff, 18, "Hat", "head", frame((0, 0.012, c.z + 0.11), rotate=euler(x=-6)))
    # A long loaf held across the body in the left hand (the right one gestures), with cuts
    # on top.
    h = fig.hand("L") + Vector((-0.1, 0.0, 0.02))
    sphere(fig.p, h, (0.05, 0.05, 0.19), "Bread", "forearm.L", segs=10, rings=8,
           rotate=euler(z=8) @ euler(y=90),
           paint=lambda ring, a, z: "Crust" if ring in (2, 5) and (a > 300 or a < 60) else None)
    return fig


def juliette():
    purple = hex_color("#9966CC")
    fig = Figure({"Smock": (purple, 0.8, 0.0), "Leggings": ((0.15, 0.13, 0.2), 0.8, 0.0),
                  "Shoe": ((0.65, 0.12, 0.16), 0.5, 0.0), "Hair": ((0.12, 0.09, 0.08), 0.7, 0.0),
                  "Beret": ((0.8, 0.12, 0.18), 0.8, 0.0), "Wood": ((0.82, 0.62, 0.38), 0.7, 0.0),
                  "Red": ((0.9, 0.15, 0.15), 0.5, 0.0), "Blue": ((0.15, 0.4, 0.9), 0.5, 0.0),
                  "Yellow": ((0.98, 0.82, 0.15), 0.5, 0.0), "Green": ((0.2, 0.7, 0.3), 0.5, 0.0),
                  "Brush": ((0.15, 0.1, 0.08), 0.5, 0.0), "Collar": WHITE,
                  "Skin": ((0.98, 0.84, 0.74), 0.6, 0.0)})

    def collar(ring, angle, z):
        return "Collar" if z > 0.5 else None

    profile = [(0, 0.16), (0.17, 0.165), (0.19, 0.21), (0.17, 0.28), (0.155, 0.36),
               (0.148, 0.44), (0.125, 0.505), (0.08, 0.55), (0, 0.57)]
    fig.torso("Smock", profile, collar)
    fig.legs("Leggings", length=0.12)
    fig.arms("Smock")
    fig.head(ears=False)
    fig.face(brow="Hair", eye_x=0.078)
    # A black bob: the cap of hair, with a straight fringe.
    fig.hair_cap("Hair", front_z=0.84, back_z=0.63)
    for s in (-1, 1):
        sphere(fig.p, (s * 0.17, fig.face_y(s * 0.17, 0.7, -0.07), 0.7), (0.055, 0.07, 0.1),
               "Hair", "head", segs=8, rings=5)
    box(fig.p, (0, fig.face_y(0, 0.86, 0.0), 0.87), (0.26, 0.04, 0.06), "Hair", "head",
        rotate=euler(x=-20))
    # Beret, worn tilted, with its little stalk.
    c = fig.head_c
    bm = frame((0.035, 0.02, c.z + 0.17), rotate=euler(y=14, x=-6))
    lathe(fig.p, [(0, -0.02), (0.17, -0.018), (0.235, 0.01), (0.22, 0.045), (0.14, 0.07),
                  (0, 0.078)],
          18, "Beret", "head", bm)
    tube(fig.p, bm @ Vector((0, 0, 0.075)), bm @ Vector((0, 0, 0.1)), 0.01, 0.008, "Beret",
         "head", segs=5)
    # Palette in the left hand, tilted up to show its paints; a brush in the right.
    h = fig.hand("L") + Vector((0.02, -0.02, 0.01))
    outline = [(0.1 * math.cos(t) * (1 + 0.25 * math.cos(t)), 0.075 * math.sin(t))
               for t in [2 * math.pi * i / 16 for i in range(16)]]
    pm = frame(h, rotate=euler(z=-20) @ euler(x=55))
    prism(fig.p, outline, 0.012, "Wood", "forearm.L", pm)
    for (u, v), col in zip([(-0.05, 0.03), (-0.01, 0.045), (0.035, 0.035), (0.06, 0.0),
                            (0.03, -0.04)], ["Red", "Blue", "Yellow", "Green", "Collar"]):
        sphere(fig.p, pm @ Vector((u, v, 0.008)), (0.016, 0.016, 0.008), col, "forearm.L",
               segs=6, rings=3, rotate=pm.to_3x3())
    hr = fig.hand("R")
    tube(fig.p, hr + Vector((0, 0.02, -0.05)), hr + Vector((0.0, -0.06, 0.1)), 0.008, 0.006,
         "Brush", "forearm.R", segs=5)
    sphere(fig.p, hr + Vector((0.0, -0.068, 0.125)), (0.011, 0.011, 0.025), "Red", "forearm.R",
           segs=6, rings=4, rotate=euler(x=-28))
    return fig


def marcus():
    red = hex_color("#CC4C40")
    steel = ((0.75, 0.76, 0.78), 0.35, 0.8)
    gold = ((0.92, 0.7, 0.25), 0.35, 0.8)
    fig = Figure({"Tunic": (red, 0.8, 0.0), "Armour": steel, "Gold": gold,
                  "Leather": ((0.42, 0.25, 0.14), 0.7, 0.0), "Crest": ((0.8, 0.12, 0.1), 0.9, 0.0),
                  "Shield": ((0.72, 0.14, 0.12), 0.6, 0.0), "Hair": ((0.2, 0.13, 0.1), 0.8, 0.0),
                  "Skin": ((0.90, 0.68, 0.52), 0.6, 0.0)})

    def armour(ring, angle, z):
        if z > 0.3:
            return "Armour"
        if 0.27 < z <= 0.3:
            return "Leather"
        return None

    profile = [(0, 0.16), (0.15, 0.165), (0.17, 0.2), (0.168, 0.27), (0.172, 0.3),
               (0.172, 0.34), (0.168, 0.38), (0.162, 0.42), (0.158, 0.46),
               (0.13, 0.51), (0.085, 0.55), (0, 0.57)]
    fig.torso("Tunic", profile, armour)
    fig.legs("Skin", shoe="Leather", length=0.13)
    fig.arms("Tunic", forearm="Skin")
    fig.head()
    fig.face(brow="Hair", brow_z=0.835)
    # Helmet: a dome tipped back so the brows show, a gold rim, cheek guards, a neck guard
    # and a red crest from side to side.
    c, r = fig.head_c, fig.head_r
    tilt = euler(x=-10)
    t0 = math.acos(-0.45)
    dome = [(math.sin(t0 + (math.pi - t0) * i / 6) if i < 6 else 0,
             -math.cos(t0 + (math.pi - t0) * i / 6)) for i in range(7)]
    shell = r + Vector((0.02, 0.02, 0.02))
    lathe(fig.p, dome, 18, "Armour", "head", frame(c, scale=shell, rotate=tilt))
    rim = c + tilt @ Vector((0, 0, 0.45 * shell.z))
    torus(fig.p, rim, shell.x * math.sin(t0), 0.011, "Gold", "head", segs=18, sides=5,
          axis=tilt @ Vector((0, 0, 1)))
    lathe(fig.p, [(shell.x * math.sin(t0) + 0.03, -0.08), (shell.x * math.sin(t0), 0.0)], 6,
          "Armour", "head", frame(rim, scale=(1, shell.y / shell.x, 1), rotate=tilt),
          arc=(125, 235))
    # Outline x to the front, y up, thickness across (a rotation, not a mirror).
    sideways = Matrix(((0, 0, -1), (-1, 0, 0), (0, 1, 0)))
    for s in (-1, 1):
        prism(fig.p, [(-0.05, 0.0), (0.06, 0.0), (0.05, -0.1), (0.0, -0.125)], 0.012, "Armour",
              "head", frame(rim + Vector((s * 0.205, 0.0, -0.005)), rotate=euler(z=-s * 6) @
                            sideways))
    # The crest: a half oval on top whose lower edge follows the dome down its sides.
    def drop(x):
        return shell.z * (1 - math.sqrt(max(0.0, 1 - (x / shell.x) ** 2))) + 0.012

    crest = ([(0.18 * math.cos(t), 0.1 * math.sin(t)) for t in
              [math.pi * i / 12 for i in range(13)]][:-1] +
             [(x, -drop(x)) for x in [-0.18 + 0.36 * i / 10 for i in range(11)]][:-1])
    prism(fig.p, crest, 0.05, "Crest", "head",
          frame(c + tilt @ Vector((0, 0, shell.z)), rotate=tilt @ FACING))
    # Shield in the left hand: a tall board curved round the arm (a strip of a cylinder
    # 0.3 in radius, its face and, wound the other way, its back), a gold boss and rims.
    h = fig.hand("L") + Vector((0.06, -0.03, 0.0))
    sm = frame(h, rotate=euler(z=-25))
    lathe(fig.p, [(0.3, -0.17), (0.3, 0.17)], 6, "Shield", "forearm.L", sm @ frame((0, 0.3, 0.0)),
          arc=(-24, 24))
    lathe(fig.p, [(0.292, -0.17), (0.292, 0.17)], 6, "Shield", "forearm.L",
          sm @ frame((0, 0.3, 0.0)), arc=(24, -24))
    sphere(fig.p, sm @ Vector((0, 0.0 - 0.012, 0)), (0.05, 0.03, 0.05), "Gold", "forearm.L",
           segs=10, rings=5, rotate=sm.to_3x3())
    for z in (-0.17, 0.17):
        lathe(fig.p, [(0.3, z - 0.01), (0.305, z), (0.3, z + 0.01)], 6, "Gold", "forearm.L",
              sm @ frame((0, 0.3, 0.0)), arc=(-24, 24))
    return fig


def pip():
    green = hex_color("#4CB273")
    fig = Figure({"Fur": (green, 0.8, 0.0), "Belly": (hex_color("#B8D1A8"), 0.8, 0.0),
                  "Foot": ((0.25, 0.55, 0.33), 0.8, 0.0), "Leaf": ((0.55, 0.8, 0.25), 0.6, 0.0),
                  "Strap": ((0.45, 0.28, 0.15), 0.7, 0.0), "Bag": ((0.75, 0.5, 0.25), 0.7, 0.0),
                  "Scarf": ((0.95, 0.55, 0.15), 0.7, 0.0), "Brow": ((0.2, 0.4, 0.25), 0.8, 0.0),
                  "Cheek": ((0.95, 0.6, 0.6), 0.8, 0.0)})
    # Pip's head is the top of its round body: the face sits on a sphere of radius 0.32.
    fig.head_c = Vector((0, 0, 0.36))
    fig.head_r = Vector((0.32, 0.3, 0.32))
    fig.shoulder = 0.3

    def belly(ring, angle, z):
        return "Belly" if (angle < 50 or angle > 310) and z < 0.3 else None

    sphere(fig.p, fig.head_c, fig.head_r, "Fur", "spine", segs=20, rings=12, paint=belly)
    fig.face(eye_x=0.1, eye_z=0.43, eye_r=(0.07, 0.04, 0.085), brow="Brow", brow_z=0.56,
             nose=None, mouth_z=0.3, mouth_w=0.065)
    for s in (-1, 1):
        sphere(fig.p, (s * 0.19, fig.face_y(s * 0.19, 0.33, -0.02), 0.33), (0.04, 0.01, 0.025),
               "Cheek", "head", segs=8, rings=4)
    # Feet and short arms.
    for s in (-1, 1):
        sphere(fig.p, (s * 0.13, -0.05, 0.05), (0.09, 0.11, 0.05), "Foot", "root", segs=10,
               rings=5)
    for s, side in ((-1, "R"), (1, "L")):
        sh = Vector((s * 0.29, 0.0, 0.3))
        el = Vector((s * 0.35, -0.03, 0.22))
        wr = Vector((s * 0.36, -0.08, 0.17))
        tube(fig.p, sh, el, 0.05, 0.045, "Fur", "upperarm." + side, segs=8)
        sphere(fig.p, el, (0.045, 0.045, 0.045), "Fur", "forearm." + side, segs=8, rings=4)
        tube(fig.p, el, wr, 0.045, 0.04, "Fur", "forearm." + side, segs=8)
        sphere(fig.p, wr, (0.05, 0.05, 0.05), "Foot", "forearm." + side, segs=8, rings=5)
        fig.bones.append(("upperarm." + side, tuple(sh), tuple(el), "spine"))
        fig.bones.append(("forearm." + side, tuple(el), tuple(wr), "upperarm." + side))
    # A sprout on top, a scarf, and a little travel bag on a strap.
    top = fig.head_c.z + fig.head_r.z
    tube(fig.p, (0, 0, top - 0.02), (0.02, 0, top + 0.08), 0.012, 0.01, "Leaf", "head", segs=6)
    for s in (-1, 1):
        prism(fig.p, [(0, 0), (0.05, 0.03), (0.11, 0.0), (0.05, -0.03)], 0.01, "Leaf", "head",
              frame((0.02, 0, top + 0.075),
                    rotate=euler(z=s * 90 - 90) @ euler(x=90) @ euler(z=25)))
    torus(fig.p, (0, 0, 0.2), 0.31, 0.02, "Strap", "spine", segs=20, sides=5,
          axis=(0.55, 0, 0.84))
    box(fig.p, (-0.23, -0.15, 0.16), (0.13, 0.06, 0.1), "Bag", "spine", rotate=euler(z=-35))
    box(fig.p, (-0.235, -0.18, 0.19), (0.13, 0.02, 0.05), "Strap", "spine", rotate=euler(z=-35))
    fig.shoulder = 0.42  # where the spine bone ends and the head bone begins
    return fig


CHARACTERS = {"LIS": vasco, "POR": rosa, "MAD": felipe, "PAR": juliette, "ROM": marcus,
              "EVR": pip}


# ---------------------------------------------------------------------------------------
# Story objects: toy landmarks and emblems, in metres.


STONE = ((0.9, 0.86, 0.76), 0.8, 0.0)


def battlements(p, mat, center, w, d, z, size=0.02, bone="root"):
    """Merlons along the four edges of a w x d rectangle at height z."""
    cx, cy = center
    nx = max(2, int(w / (size * 2)))
    ny = max(2, int(d / (size * 2)))
    for i in range(nx):
        x = cx - w / 2 + (i + 0.5) * w / nx
        for y in (cy - d / 2 + size / 2, cy + d / 2 - size / 2):
            box(p, (x, y, z + size / 2), (w / nx * 0.55, size, size), mat, bone)
    for j in range(1, ny - 1):
        y = cy - d / 2 + (j + 0.5) * d / ny
        for x in (cx - w / 2 + size / 2, cx + w / 2 - size / 2):
            box(p, (x, y, z + size / 2), (size, d / ny * 0.55, size), mat, bone)


def arch_front(p, mat, dark, center, w, h, depth, opening_w, opening_h, bone="root"):
    """A wall with an arched opening, facing -Y: pillars, a lintel, a dark recess."""
    cx, cy, cz = center
    side = (w - opening_w) / 2
    for s in (-1, 1):
        box(p, (cx + s * (opening_w / 2 + side / 2), cy, cz + h / 2), (side, depth, h), mat, bone)
    box(p, (cx, cy, cz + (opening_h + h) / 2), (opening_w, depth, h - opening_h), mat, bone)
    # A half-disc to round the top of the opening.
    # The spandrels above the opening: a strip whose lower edge is a half circle.
    semi = [(opening_w / 2 * math.cos(t), opening_w / 2 * math.sin(t) * 0.6)
            for t in [math.pi * i / 8 for i in range(9)]]
    prism(p, [(-opening_w / 2, 0)] + [(x, -y) for x, y in reversed(semi)][1:-1] +
          [(opening_w / 2, 0)], depth, mat, bone,
          frame((cx, cy, cz + opening_h), rotate=FACING))
    box(p, (cx, cy + depth * 0.3, cz + opening_h * 0.5), (opening_w, depth * 0.4, opening_h),
        dark, bone)


def belem():
    p = Parts()
    pal = {"Stone": STONE, "Dark": ((0.25, 0.22, 0.2), 0.8, 0.0),
           "Water": ((0.3, 0.55, 0.75), 0.3, 0.0), "Roof": ((0.82, 0.78, 0.66), 0.8, 0.0)}
    # The bastion: a wide low block with battlements, on a water plinth.
    lathe(p, [(0, 0), (0.26, 0), (0.26, 0.015), (0, 0.015)], 20, "Water", "root")
    box(p, (0, -0.04, 0.015 + 0.06), (0.3, 0.22, 0.12), "Stone", "root")
    battlements(p, "Stone", (0, -0.04), 0.3, 0.22, 0.135, 0.022)
    # The tower: tall, with windows, a balcony and its own battlements.
    box(p, (0, 0.05, 0.135 + 0.16), (0.15, 0.15, 0.32), "Stone", "root")
    for z in (0.22, 0.31, 0.39):
        box(p, (0, 0.05 - 0.076, z), (0.04, 0.01, 0.05), "Dark", "root")
    box(p, (0, 0.05 - 0.082, 0.36), (0.09, 0.02, 0.01), "Stone", "root")
    battlements(p, "Stone", (0, 0.05), 0.15, 0.15, 0.455, 0.02)
    box(p, (0, 0.05, 0.5), (0.09, 0.09, 0.07), "Stone", "root")
    battlements(p, "Stone", (0, 0.05), 0.09, 0.09, 0.535, 0.016)
    # Corner watchtowers with domed tops.
    for x in (-0.15, 0.15):
        for y in (-0.15, 0.07):
            tube(p, (x, y, 0.1), (x, y, 0.18), 0.022, 0.022, "Stone", "root", segs=8)
            lathe(p, [(0.026, 0), (0.024, 0.02), (0.012, 0.04), (0, 0.05)], 8, "Roof", "root",
                  frame((x, y, 0.18)))
    for x in (-0.075, 0.075):
        for y in (-0.025, 0.125):
            lathe(p, [(0.014, 0), (0.014, 0.03), (0.008, 0.045), (0, 0.055)], 8, "Roof",
                  "root", frame((x, y, 0.455)))
    return p, pal


def castle():
    p = Parts()
    pal = {"Stone": ((0.82, 0.74, 0.6), 0.85, 0.0), "Grass": ((0.4, 0.62, 0.3), 0.9, 0.0),
           "Dark": ((0.25, 0.2, 0.18), 0.8, 0.0), "Flag": ((0.85, 0.15, 0.15), 0.7, 0.0),
           "Pole": ((0.3, 0.3, 0.3), 0.5, 0.3)}
    lathe(p, [(0, 0), (0.28, 0), (0.25, 0.04), (0.17, 0.08), (0, 0.09)], 20, "Grass", "root")
    # The curtain wall between four towers.
    for (x0, y0), (x1, y1) in [((-0.13, -0.1), (0.13, -0.1)), ((0.13, -0.1), (0.13, 0.1)),
                               ((0.13, 0.1), (-0.13, 0.1)), ((-0.13, 0.1), (-0.13, -0.1))]:
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        length = math.hypot(x1 - x0, y1 - y0)
        ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
        box(p, (cx, cy, 0.13), (length, 0.03, 0.12), "Stone", "root", rotate=euler(z=ang))
    battlements(p, "Stone", (0, 0), 0.29, 0.23, 0.19, 0.02)
    box(p, (0, -0.116, 0.11), (0.06, 0.005, 0.07), "Dark", "root")
    for x, y, h in [(-0.13, -0.1, 0.2), (0.13, -0.1, 0.2), (0.13, 0.1, 0.17), (-0.13, 0.1, 0.17)]:
        box(p, (x, y, 0.07 + h / 2), (0.07, 0.07, h), "Stone", "root")
        battlements(p, "Stone", (x, y), 0.07, 0.07, 0.07 + h, 0.018)
        box(p, (x, y - 0.036, 0.07 + h * 0.7), (0.015, 0.004, 0.03), "Dark", "root")
    # The keep in the middle, with a flag.
    box(p, (0.0, 0.02, 0.2), (0.1, 0.1, 0.26), "Stone", "root")
    battlements(p, "Stone", (0.0, 0.02), 0.1, 0.1, 0.33, 0.018)
    tube(p, (0, 0.02, 0.33), (0, 0.02, 0.45), 0.004, 0.004, "Pole", "root", segs=5)
    box(p, (0.035, 0.02, 0.425), (0.065, 0.004, 0.04), "Flag", "root")
    return p, pal


def comercio():
    p = Parts()
    pal = {"Yellow": ((0.97, 0.8, 0.32), 0.8, 0.0), "Stone": STONE,
           "Roof": ((0.75, 0.38, 0.25), 0.8, 0.0), "Dark": ((0.3, 0.25, 0.2), 0.8, 0.0),
           "Bronze": ((0.35, 0.45, 0.38), 0.5, 0.5), "Paving": ((0.85, 0.82, 0.75), 0.9, 0.0)}
    box(p, (0, 0, 0.005), (0.56, 0.4, 0.01), "Paving", "root")
    # Yellow arcaded wings either side of the arch.
    for s in (-1, 1):
        x = s * 0.17
        box(p, (x, 0.1, 0.01 + 0.07), (0.2, 0.09, 0.14), "Yellow", "root")
        prism(p, [(-0.1, 0), (0.1, 0), (0.085, 0.035), (-0.085, 0.035)], 0.09, "Roof", "root",
              frame((x, 0.1, 0.15), rotate=FACING))
        for i in range(4):
            ax = x - 0.075 + i * 0.05
            box(p, (ax, 0.1 - 0.046, 0.045), (0.026, 0.005, 0.05), "Dark", "root")
            box(p, (ax, 0.1 - 0.046, 0.11), (0.018, 0.005, 0.025), "Dark", "root")
    # The triumphal arch with its clock-crowned top.
    arch_front(p, "Stone", "Dark", (0, 0.1, 0.01), 0.14, 0.24, 0.1, 0.07, 0.13)
    box(p, (0, 0.1, 0.27), (0.12, 0.09, 0.04), "Stone", "root")
    box(p, (0, 0.1, 0.3), (0.06, 0.07, 0.025), "Stone", "root")
    # The king on horseback in the square.
    box(p, (0, -0.1, 0.04), (0.06, 0.1, 0.06), "Stone", "root")
    sphere(p, (0, -0.1, 0.1), (0.018, 0.045, 0.022), "Bronze", "root", segs=8, rings=5)
    tube(p, (0, -0.13, 0.105), (0, -0.145, 0.13), 0.011, 0.009, "Bronze", "root", segs=6)
    for dx in (-0.01, 0.01):
        for dy in (-0.125, -0.075):
            tube(p, (dx, dy, 0.07), (dx, dy, 0.095), 0.005, 0.005, "Bronze", "root", segs=5)
    tube(p, (0, -0.1, 0.115), (0, -0.1, 0.155), 0.009, 0.008, "Bronze", "root", segs=6)
    sphere(p, (0, -0.1, 0.162), (0.009, 0.009, 0.009), "Bronze", "root", segs=6, rings=4)
    return p, pal


def bridge():
    p = Parts()
    iron = ((0.36, 0.32, 0.3), 0.6, 0.4)
    pal = {"Iron": iron, "Water": ((0.3, 0.52, 0.72), 0.3, 0.0),
           "Stone": ((0.72, 0.68, 0.6), 0.85, 0.0), "Bank": ((0.65, 0.55, 0.42), 0.9, 0.0)}
    box(p, (0, 0, 0.005), (0.58, 0.16, 0.01), "Water", "root")
    for s in (-1, 1):
        box(p, (s * 0.25, 0, 0.12), (0.08, 0.16, 0.22), "Bank", "root")
    # The great arch: two parallel ribs of short segments along a parabola.
    n = 14
    span, rise = 0.42, 0.3
    for y in (-0.035, 0.035):
        for i in range(n):
            x0 = -span / 2 + span * i / n
            x1 = -span / 2 + span * (i + 1) / n
            z0 = 0.01 + rise * (1 - (2 * x0 / span) ** 2)
            z1 = 0.01 + rise * (1 - (2 * x1 / span) ** 2)
            tube(p, (x0, y, z0), (x1, y, z1), 0.012, 0.012, "Iron", "root", segs=4)
    for i in range(1, n, 2):
        x = -span / 2 + span * i / n
        tube(p, (x, -0.035, 0.01 + rise * (1 - (2 * x / span) ** 2)),
             (x, 0.035, 0.01 + rise * (1 - (2 * x / span) ** 2)), 0.005, 0.005, "Iron", "root",
             segs=4)
    # The upper deck on the crown, the lower deck near the water, and the pylons.
    box(p, (0, 0, 0.325), (0.58, 0.1, 0.012), "Iron", "root")
    for y in (-0.05, 0.05):
        box(p, (0, y, 0.34), (0.58, 0.004, 0.018), "Iron", "root")
    box(p, (0, 0, 0.09), (0.42, 0.09, 0.01), "Iron", "root")
    for s in (-1, 1):
        for y in (-0.04, 0.04):
            box(p, (s * 0.27, y, 0.23 + 0.045), (0.03, 0.02, 0.09), "Iron", "root")
        for k in (0.16, 0.21):
            x = s * k
            z = 0.01 + rise * (1 - (2 * x / span) ** 2)
            for y in (-0.035, 0.035):
                tube(p, (x, y, z), (x, y, 0.32), 0.005, 0.005, "Iron", "root", segs=4)
    return p, pal


def lello():
    p = Parts()
    pal = {"Wood": ((0.5, 0.3, 0.17), 0.7, 0.0), "Floor": ((0.38, 0.22, 0.13), 0.7, 0.0),
           "Stair": ((0.8, 0.14, 0.17), 0.6, 0.0), "Gold": ((0.9, 0.7, 0.3), 0.4, 0.6),
           "BookA": ((0.2, 0.35, 0.7), 0.7, 0.0), "BookB": ((0.85, 0.7, 0.3), 0.7, 0.0),
           "BookC": ((0.25, 0.55, 0.35), 0.7, 0.0), "BookD": ((0.92, 0.9, 0.82), 0.7, 0.0),
           "Glass": ((0.95, 0.8, 0.45), 0.3, 0.0)}
    # The shop opened like a doll's house: floor, shelved walls at the back and sides, a
    # gallery round them, and the red staircase forking up to it in the middle.
    w, d, h = 0.36, 0.26, 0.36
    box(p, (0, 0, 0.01), (w, d, 0.02), "Floor", "root")
    walls = [((0, d / 2 - 0.01), (w, 0.02), 0), ((-w / 2 + 0.01, 0), (d, 0.02), 90),
             ((w / 2 - 0.01, 0), (d, 0.02), 90)]
    books = ["BookA", "BookB", "BookC", "BookD", "BookB", "BookA"]
    for (cx, cy), (length, thick), yaw in walls:
        rot = euler(z=yaw)
        box(p, (cx, cy, h / 2), (length, thick, h), "Wood", "root", rotate=rot)
        inward = rot @ Vector((0, -1, 0)) if yaw == 0 else Vector((-math.copysign(1, cx), 0, 0))
        along = rot @ Vector((1, 0, 0))
        for row, z in enumerate((0.05, 0.12, 0.26, 0.32)):
            n = 8 if yaw == 0 else 6
            for k in range(n):
                t = (k + 0.5) / n - 0.5
                centre = Vector((cx, cy, z)) + along * (t * length * 0.9) + inward * 0.018
                box(p, centre, (length * 0.9 / n * 0.8, 0.02, 0.05 - 0.006 * ((k + row) % 3)),
                    books[(k + row) % len(books)], "root", rotate=rot)
    # The gallery: a floor along the three walls at mid height, with a gold rail.
    gz = 0.2
    box(p, (0, d / 2 - 0.05, gz), (w - 0.04, 0.06, 0.012), "Wood", "root")
    for sx in (-1, 1):
        box(p, (sx * (w / 2 - 0.05), 0.0, gz), (0.06, d - 0.04, 0.012), "Wood", "root")
        box(p, (sx * (w / 2 - 0.08), -0.005, gz + 0.03), (0.005, d - 0.05, 0.005), "Gold", "root")
    box(p, (0, d / 2 - 0.08, gz + 0.03), (w - 0.12, 0.005, 0.005), "Gold", "root")
    # The staircase: a straight flight to a landing, then two curving flights to the gallery.
    steps = 6
    for i in range(steps):
        box(p, (0, -0.08 + i * 0.022, 0.02 + (i + 0.5) * 0.018), (0.1, 0.024, 0.018), "Stair",
            "root")
    landing = 0.02 + steps * 0.018
    box(p, (0, 0.06, landing - 0.009), (0.1, 0.06, 0.018), "Stair", "root")
    for sx in (-1, 1):
        for i in range(5):
            t = math.radians(90 - 18 * (i + 1))
            x = sx * (0.05 + 0.07 * (1 - math.sin(t)))
            y = 0.06 - 0.07 * math.cos(t) + 0.03
            z = landing + (i + 1) * (gz - landing) / 5
            box(p, (x, y - 0.02, z - 0.009), (0.06, 0.035, 0.018), "Stair", "root",
                rotate=euler(z=-sx * 18 * (i + 1)))
    # A stained-glass ceiling light on top of the back wall.
    box(p, (0, d / 2 - 0.01, h + 0.02), (0.2, 0.02, 0.04), "Glass", "root")
    return p, pal


def colosseum():
    p = Parts()
    pal = {"Travertine": ((0.88, 0.78, 0.6), 0.85, 0.0), "Dark": ((0.35, 0.27, 0.2), 0.8, 0.0),
           "Sand": ((0.86, 0.74, 0.52), 0.9, 0.0)}
    segs = 24
    sx, sy = 1.0, 0.8

    # An elliptical ring wall: outer face with arcades, inner face, the top; the back
    # (at 120-240 degrees, behind) keeps its full height, the front is broken down.
    m = frame(scale=(sx, sy, 1))
    for j in range(segs):
        a0 = 360.0 * j / segs
        a1 = 360.0 * (j + 1) / segs
        amid = math.radians((a0 + a1) / 2)
        broken = abs(math.degrees(math.atan2(math.sin(amid), math.cos(amid)))) < 75
        height = 0.13 + 0.02 * math.cos(3 * amid) if broken else 0.24
        lathe(p, [(0.2, 0.0), (0.26, 0.0), (0.26, height), (0.2, height), (0.2, 0.0)], 1,
              "Travertine", "root", m, arc=(a0, a1))
        # Arches: dark recesses on each storey.
        for k in range(int(height / 0.075)):
            z = 0.02 + k * 0.075
            t = math.radians((a0 + a1) / 2)
            x, y = 0.262 * sx * math.sin(t), -0.262 * sy * math.cos(t)
            yaw = math.degrees(math.atan2(x / sx ** 2, -y / sy ** 2))
            box(p, (x, y, z + 0.027), (0.03, 0.006, 0.045), "Dark", "root",
                rotate=euler(z=yaw))
    # Close the ring's ends: a top ring and the arena floor.
    lathe(p, [(0, 0.0), (0.2, 0.0), (0.2, 0.01), (0, 0.01)], segs, "Sand", "root", m)
    return p, pal


def trevi():
    p = Parts()
    pal = {"Marble": ((0.93, 0.91, 0.86), 0.7, 0.0), "Water": ((0.35, 0.7, 0.85), 0.2, 0.0),
           "Stone": ((0.78, 0.74, 0.66), 0.85, 0.0), "Dark": ((0.45, 0.42, 0.38), 0.8, 0.0)}
    # The palace front with columns and an attic.
    box(p, (0, 0.1, 0.2), (0.48, 0.08, 0.4), "Stone", "root")
    box(p, (0, 0.1, 0.42), (0.5, 0.09, 0.04), "Marble", "root")
    for x in (-0.2, -0.12, 0.12, 0.2):
        tube(p, (x, 0.055, 0.1), (x, 0.055, 0.4), 0.016, 0.016, "Marble", "root", segs=8)
    # The central niche with Oceanus.
    arch_front(p, "Marble", "Dark", (0, 0.05, 0.1), 0.16, 0.31, 0.03, 0.09, 0.17)
    sphere(p, (0, 0.02, 0.2), (0.028, 0.02, 0.05), "Marble", "root", segs=8, rings=5)
    sphere(p, (0, 0.02, 0.265), (0.016, 0.016, 0.018), "Marble", "root", segs=8, rings=5)
    # Rocks and the cascade, and the pool in front.
    for x, y, r in [(-0.17, 0.03, 0.05), (0.17, 0.03, 0.05), (-0.09, 0.02, 0.04),
                    (0.09, 0.02, 0.04)]:
        sphere(p, (x, y, 0.05), (r * 1.3, r, r), "Stone", "root", segs=8, rings=5)
    for i, (z, w) in enumerate([(0.17, 0.05), (0.12, 0.07), (0.07, 0.09)]):
        box(p, (0, 0.03 - 0.03 * i, z), (w, 0.035, 0.012), "Water", "root")
        box(p, (0, 0.012 - 0.03 * i, z - 0.025), (w * 0.9, 0.006, 0.05), "Water", "root")
    lathe(p, [(0, 0.0), (0.26, 0.0), (0.26, 0.04), (0.24, 0.04), (0.24, 0.03), (0, 0.03)], 20,
          "Marble", "root", frame((0, -0.05, 0), scale=(1, 0.55, 1)),
          paint=lambda ring, a, z: "Water" if ring == 4 else None)
    return p, pal


def eiffel():
    p = Parts()
    iron = ((0.55, 0.38, 0.26), 0.6, 0.3)
    pal = {"Iron": iron, "Deck": ((0.45, 0.3, 0.2), 0.6, 0.3),
           "Light": ((1.0, 0.85, 0.4), 0.4, 0.0), "Grass": ((0.4, 0.62, 0.3), 0.9, 0.0)}
    box(p, (0, 0, 0.005), (0.36, 0.36, 0.01), "Grass", "root")
    # Four curved legs: each a chain of tubes that leans in towards the centre.
    def width(z):
        return 0.15 * (1 - z / 0.62) ** 2.2 + 0.006

    levels = [0.01, 0.05, 0.1, 0.16, 0.22, 0.3, 0.38, 0.46, 0.54]
    for sx in (-1, 1):
        for sy in (-1, 1):
            for z0, z1 in zip(levels, levels[1:]):
                tube(p, (sx * width(z0), sy * width(z0), z0), (sx * width(z1), sy * width(z1), z1),
                     0.018 * (1 - z0 / 0.7), 0.018 * (1 - z1 / 0.7), "Iron", "root", segs=4)
    # The arches under the first deck, the decks and the spire.
    for a in range(4):
        rot = euler(z=90 * a)
        pts = [rot @ Vector((0.1 * math.cos(math.pi * i / 6), -width(0.1),
                             0.1 - 0.06 * math.sin(math.pi * i / 6))) for i in range(7)]
        for u, v in zip(pts, pts[1:]):
            tube(p, u, v, 0.006, 0.006, "Iron", "root", segs=4)
    box(p, (0, 0, 0.11), (2 * width(0.11) + 0.03, 2 * width(0.11) + 0.03, 0.015), "Deck", "root")
    box(p, (0, 0, 0.23), (2 * width(0.23) + 0.03, 2 * width(0.23) + 0.03, 0.012), "Deck", "root")
    box(p, (0, 0, 0.46), (0.04, 0.04, 0.015), "Deck", "root")
    tube(p, (0, 0, 0.46), (0, 0, 0.6), 0.012, 0.003, "Iron", "root", segs=6)
    sphere(p, (0, 0, 0.545), (0.01, 0.01, 0.01), "Light", "root", segs=6, rings=4)
    return p, pal


def notre_dame():
    p = Parts()
    pal = {"Stone": ((0.86, 0.82, 0.72), 0.85, 0.0), "Dark": ((0.3, 0.28, 0.3), 0.8, 0.0),
           "Rose": ((0.35, 0.3, 0.65), 0.3, 0.0), "Roof": ((0.4, 0.45, 0.5), 0.6, 0.3)}
    # Front with two square towers, a gallery and a rose window; the nave's roof behind.
    box(p, (0, 0, 0.17), (0.34, 0.1, 0.34), "Stone", "root")
    for s in (-1, 1):
        box(p, (s * 0.115, 0, 0.34 + 0.08), (0.11, 0.1, 0.16), "Stone", "root")
        battlements(p, "Stone", (s * 0.115, 0), 0.11, 0.1, 0.5, 0.014)
        for x in (-0.025, 0.025):
            box(p, (s * 0.115 + x, -0.051, 0.42), (0.02, 0.004, 0.09), "Dark", "root")
    for x in (-0.11, 0.0, 0.11):
        prism(p, [(-0.035, 0), (0.035, 0), (0.035, 0.07), (0, 0.1), (-0.035, 0.07)], 0.006,
              "Dark", "root", frame((x, -0.051, 0.0), rotate=FACING))
    torus(p, (0, -0.051, 0.22), 0.05, 0.008, "Stone", "root", segs=16, sides=5,
          axis=(0, 1, 0))
    lathe(p, [(0, 0), (0.05, 0), (0.05, 0.004), (0, 0.004)], 16, "Rose", "root",
          frame((0, -0.05, 0.22), axis=(0, -1, 0)))
    box(p, (0, -0.052, 0.3), (0.34, 0.006, 0.012), "Stone", "root")
    box(p, (0, -0.052, 0.14), (0.34, 0.006, 0.012), "Stone", "root")
    prism(p, [(-0.1, 0), (0.1, 0), (0.0, 0.12)], 0.3, "Roof", "root",
          frame((0, 0.2, 0.25), rotate=FACING))
    box(p, (0, 0.2, 0.125), (0.2, 0.3, 0.25), "Stone", "root")
    tube(p, (0, 0.25, 0.35), (0, 0.25, 0.52), 0.012, 0.001, "Roof", "root", segs=6)
    return p, pal


def plaza_mayor():
    p = Parts()
    pal = {"Brick": ((0.72, 0.32, 0.22), 0.85, 0.0), "Roof": ((0.33, 0.3, 0.32), 0.7, 0.1),
           "Arcade": ((0.35, 0.2, 0.15), 0.8, 0.0), "Paving": ((0.85, 0.8, 0.7), 0.9, 0.0),
           "Bronze": ((0.32, 0.38, 0.3), 0.5, 0.5), "Stone": STONE}
    box(p, (0, 0, 0.005), (0.5, 0.5, 0.01), "Paving", "root")
    # Three wings around the square (the front one left out so the square shows), arcaded
    # at the ground on both faces, with slate roofs and a row of windows.
    for a in (0, 1, 3):
        rot = euler(z=90 * a)
        c = rot @ Vector((0, 0.2, 0.0))
        box(p, c + Vector((0, 0, 0.01 + 0.075)), (0.5, 0.08, 0.15), "Brick", "root", rotate=rot)
        prism(p, [(-0.25, 0), (0.25, 0), (0.22, 0.04), (-0.22, 0.04)], 0.08, "Roof", "root",
              frame(c + Vector((0, 0, 0.16)), rotate=rot @ FACING))
        for face in (-0.041, 0.041):
            for i in range(7):
                x = -0.18 + i * 0.06
                box(p, c + rot @ Vector((x, face, 0.04)), (0.032, 0.004, 0.05), "Arcade", "root",
                    rotate=rot)
                box(p, c + rot @ Vector((x, face, 0.11)), (0.018, 0.004, 0.028), "Arcade",
                    "root", rotate=rot)
    # The Casa de la Panadería's towers on the far side, and the king on horseback.
    for s in (-1, 1):
        box(p, (s * 0.2, 0.2, 0.2), (0.05, 0.08, 0.08), "Brick", "root")
        lathe(p, [(0.035, 0), (0, 0.08)], 4, "Roof", "root", frame((s * 0.2, 0.2, 0.24),
                                                                   rotate=euler(z=45)))
    box(p, (0, 0, 0.04), (0.05, 0.09, 0.06), "Stone", "root")
    sphere(p, (0, 0, 0.1), (0.016, 0.04, 0.02), "Bronze", "root", segs=8, rings=5)
    tube(p, (0, -0.03, 0.105), (0, -0.04, 0.13), 0.009, 0.008, "Bronze", "root", segs=6)
    tube(p, (0, 0, 0.115), (0, 0, 0.15), 0.008, 0.007, "Bronze", "root", segs=6)
    sphere(p, (0, 0, 0.157), (0.008, 0.008, 0.008), "Bronze", "root", segs=6, rings=4)
    for dx in (-0.009, 0.009):
        for dy in (-0.025, 0.025):
            tube(p, (dx, dy, 0.07), (dx, dy, 0.095), 0.004, 0.004, "Bronze", "root", segs=5)
    return p, pal


def night_sky():
    p = Parts()
    pal = {"Night": ((0.12, 0.15, 0.35), 0.5, 0.0), "Moon": ((0.98, 0.92, 0.6), 0.5, 0.0),
           "Star": ((1.0, 0.82, 0.25), 0.4, 0.3), "Wood": ((0.45, 0.3, 0.2), 0.7, 0.0),
           "Brass": ((0.85, 0.65, 0.3), 0.35, 0.8)}
    lathe(p, [(0, 0), (0.2, 0), (0.2, 0.03), (0.18, 0.04), (0, 0.04)], 20, "Night", "root")
    # A crescent moon and stars on rods above the base.
    # The outer circle's left side, then back along the left side of a smaller circle
    # moved to the right; the two meet at 49.5 (outer) and 71.8 (inner) degrees.
    crescent = ([(0.15 * math.cos(t), 0.15 * math.sin(t))
                 for t in [math.radians(49.5 + 261.0 * i / 14) for i in range(15)]] +
                [(0.06 + 0.12 * math.cos(t), 0.12 * math.sin(t))
                 for t in [math.radians(288.2 - 216.4 * i / 12) for i in range(1, 12)]])
    prism(p, crescent, 0.035, "Moon", "root", frame((-0.04, 0, 0.32), rotate=FACING @ euler(z=-15)))
    tube(p, (-0.13, 0, 0.04), (-0.13, 0, 0.22), 0.006, 0.006, "Brass", "root", segs=5)
    for x, z, r in [(0.1, 0.44, 0.05), (0.14, 0.25, 0.04), (0.02, 0.52, 0.03)]:
        prism(p, star(5, r, r * 0.45), 0.02, "Star", "root", frame((x, 0, z), rotate=FACING))
        tube(p, (x, 0.0, 0.04), (x, 0.0, z - r * 0.5), 0.004, 0.004, "Brass", "root", segs=5)
    # A little telescope on the base, pointing up at them.
    tube(p, (-0.1, -0.08, 0.09), (0.02, -0.11, 0.2), 0.022, 0.028, "Brass", "root", segs=10)
    for dx, dy in [(-0.05, -0.06), (-0.11, -0.13), (-0.02, -0.14)]:
        tube(p, (dx, dy, 0.04), (-0.05, -0.1, 0.14), 0.005, 0.005, "Wood", "root", segs=5)
    return p, pal


def travellers_map():
    p = Parts()
    pal = {"Paper": ((0.95, 0.9, 0.74), 0.8, 0.0), "Sea": ((0.5, 0.72, 0.86), 0.8, 0.0),
           "Land": ((0.55, 0.75, 0.45), 0.8, 0.0), "Route": ((0.85, 0.15, 0.15), 0.6, 0.0),
           "Pin": ((0.9, 0.2, 0.2), 0.4, 0.0), "Brass": ((0.85, 0.65, 0.3), 0.35, 0.8),
           "Dial": ((0.97, 0.96, 0.92), 0.5, 0.0), "Needle": ((0.8, 0.1, 0.1), 0.5, 0.0)}
    # A map folded in four panels, standing like a screen, zig-zag.
    w, h = 0.12, 0.3
    x = -0.24
    for i in range(4):
        ang = 25 if i % 2 == 0 else -25
        rot = euler(z=ang)
        c = Vector((x, 0, 0)) + rot @ Vector((w / 2, 0, 0))
        box(p, c + Vector((0, 0, h / 2)), (w, 0.006, h), "Paper", "root", rotate=rot)
        # Land and sea patches on the front side, and the red route.
        box(p, c + rot @ Vector((0, -0.004, 0)) + Vector((0, 0, h * 0.3)),
            (w * 0.9, 0.002, h * 0.45), "Sea", "root", rotate=rot)
        box(p, c + rot @ Vector((w * 0.12, -0.006, 0)) + Vector((0, 0, h * 0.35 + 0.02 * i)),
            (w * 0.5, 0.002, h * 0.25), "Land", "root", rotate=rot)
        for k in range(3):
            box(p, c + rot @ Vector((-w * 0.3 + k * w * 0.3, -0.008, 0)) +
                Vector((0, 0, h * (0.55 + 0.08 * math.sin(i * 1.7 + k)))),
                (0.02, 0.002, 0.008), "Route", "root", rotate=rot)
        x = (c + rot @ Vector((w / 2, 0, 0))).x
    # A pin at the destination and a compass lying in front.
    sphere(p, (0.16, -0.05, 0.23), (0.02, 0.02, 0.02), "Pin", "root", segs=8, rings=5)
    tube(p, (0.16, -0.05, 0.21), (0.16, -0.03, 0.17), 0.003, 0.001, "Brass", "root", segs=4)
    lathe(p, [(0, 0), (0.07, 0), (0.075, 0.012), (0.07, 0.024), (0, 0.024)], 16, "Brass", "root",
          frame((0.0, -0.13, 0)))
    lathe(p, [(0, 0), (0.06, 0), (0, 0.001)], 16, "Dial", "root", frame((0, -0.13, 0.024)))
    prism(p, [(0, 0.05), (-0.012, 0), (0, -0.05), (0.012, 0)], 0.006, "Needle", "root",
          frame((0, -0.13, 0.03), rotate=euler(z=30)))
    return p, pal


STORY_OBJECTS = {"LIS01": belem, "LIS02": castle, "LIS03": comercio, "POR01": bridge,
                 "POR02": lello, "ROM01": colosseum, "ROM02": trevi, "PAR01": eiffel,
                 "PAR02": notre_dame, "MAD01": plaza_mayor, "EVR01": night_sky,
                 "EVR02": travellers_map}


def build_object(sid, fn):
    reset()
    parts, palette = fn()
    return [make_mesh(sid, parts, palette)]


# ---------------------------------------------------------------------------------------
# Export and the summary table


def export(objects, path):
    bpy.ops.object.select_all(action="DESELECT")
    for obj in objects:
        obj.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", use_selection=True, export_yup=True,
        export_apply=False, export_texcoords=False, export_normals=True, export_tangents=False,
        export_colors=False, export_materials="EXPORT", export_cameras=False,
        export_lights=False, export_extras=False, export_animations=True,
        export_force_sampling=False, export_nla_strips=True, export_def_bones=False,
        export_optimize_animation_size=True, export_current_frame=False,
        export_reset_pose_bones=True, export_skins=True, export_all_influences=False,
        export_morph=True, export_morph_normal=True, export_morph_tangent=False,
        export_copyright="", will_save_settings=False)


def read_glb(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF" or version != 2 or length != len(data):
        raise RuntimeError(f"{path}: not a glTF 2.0 binary")
    size, kind = struct.unpack_from("<I4s", data, 12)
    if kind != b"JSON":
        raise RuntimeError(f"{path}: the first chunk is not JSON")
    return len(data), json.loads(data[20:20 + size])


def summarise(path):
    size, gltf = read_glb(path)
    accessors = gltf.get("accessors", [])
    triangles = 0
    targets = set()
    for mesh in gltf.get("meshes", []):
        for prim in mesh["primitives"]:
            if prim.get("mode", 4) != 4:
                raise RuntimeError(f"{path}: a primitive is not triangles")
            if "indices" in prim:
                triangles += accessors[prim["indices"]]["count"] // 3
            else:
                triangles += accessors[prim["attributes"]["POSITION"]]["count"] // 3
        targets.update(mesh.get("extras", {}).get("targetNames", []))
    joints = sum(len(s["joints"]) for s in gltf.get("skins", []))
    animations = [a.get("name", "") for a in gltf.get("animations", [])]
    return {"bytes": size, "triangles": triangles, "joints": joints,
            "targets": sorted(targets), "animations": animations}


def dims(objects):
    lo = Vector((1e9, 1e9, 1e9))
    hi = -lo
    for obj in objects:
        if obj.type != "MESH":
            continue
        for v in obj.data.vertices:
            co = obj.matrix_world @ v.co
            lo = Vector(map(min, lo, co))
            hi = Vector(map(max, hi, co))
    return lo, hi


# ---------------------------------------------------------------------------------------
# Previews


def preview_scene(size):
    scene = bpy.context.scene
    scene.render.engine = "BLENDER_EEVEE"
    scene.eevee.taa_render_samples = 16
    scene.render.resolution_x = size[0]
    scene.render.resolution_y = size[1]
    scene.render.film_transparent = False
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGB"
    scene.render.image_settings.compression = 100
    scene.view_settings.view_transform = "Standard"
    world = bpy.data.worlds.new("Preview")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.62, 0.7, 0.78, 1)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 1.0
    scene.world = world
    sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
    sun.data.energy = 3.0
    sun.rotation_euler = (math.radians(50), 0, math.radians(-30))
    scene.collection.objects.link(sun)
    cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    cam.data.type = "ORTHO"
    scene.collection.objects.link(cam)
    scene.camera = cam
    return scene, cam


def aim(cam, lo, hi, yaw, margin=1.2, aspect=1.0):
    center = (lo + hi) / 2
    extent = max((hi - lo).z, max((hi - lo).x, (hi - lo).y) / aspect)
    cam.data.ortho_scale = extent * margin * max(aspect, 1.0)
    direction = Vector((math.sin(math.radians(yaw)), -math.cos(math.radians(yaw)), 0.25))
    cam.location = center + direction.normalized() * 5
    cam.rotation_euler = (cam.location - center).to_track_quat("Z", "Y").to_euler()


def import_glb(path):
    # Debian's Blender 3.4 importer still uses numpy.bool, which newer numpy dropped.
    import numpy
    if "bool" not in numpy.__dict__:
        numpy.bool = bool
    before = set(bpy.data.objects)
    bpy.ops.import_scene.gltf(filepath=path)
    return [o for o in bpy.data.objects if o not in before]


def pose(objects, action_name, frame_no, mouth):
    for obj in objects:
        if obj.type == "ARMATURE" and action_name:
            obj.animation_data_create()
            for act in bpy.data.actions:
                if act.name.startswith(action_name):
                    obj.animation_data.action = act
                    break
        if obj.type == "MESH" and obj.data.shape_keys:
            for kb in obj.data.shape_keys.key_blocks:
                if kb.name == "MouthOpen":
                    kb.value = mouth
    bpy.context.scene.frame_set(frame_no)


def render_previews(out, folder, ids):
    os.makedirs(folder, exist_ok=True)
    for mid in ids:
        reset()
        scene, cam = preview_scene((256, 256))
        objects = import_glb(os.path.join(out, mid + ".glb"))
        lo, hi = dims(objects)
        shots = [("front", 0, None, 0, 0.0), ("threequarter", 35, None, 0, 0.0)]
        if mid in CHARACTERS:
            shots += [("talking", 0, "Talking", 24, 1.0), ("blink", 0, "Idle", 58, 0.0)]
        row = []
        for name, yaw, action, frame_no, mouth in shots:
            pose(objects, action, frame_no, mouth)
            aim(cam, lo, hi, yaw)
            for size in (256, 72):
                scene.render.resolution_x = scene.render.resolution_y = size
                scene.render.filepath = os.path.join(folder, f"{mid}-{name}-{size}.png")
                bpy.ops.render.render(write_still=True)
                row.append(scene.render.filepath)
        compose(row, os.path.join(folder, f"{mid}-all.png"))


def compose(paths, out):
    """Puts pictures side by side, top-aligned, into one PNG (to look at a model at once)."""
    import numpy
    pictures = []
    for path in paths:
        img = bpy.data.images.load(path)
        w, h = img.size
        px = numpy.empty(w * h * 4, dtype=numpy.float32)
        img.pixels.foreach_get(px)
        pictures.append(px.reshape(h, w, 4))
        bpy.data.images.remove(img)
    height = max(p.shape[0] for p in pictures)
    width = sum(p.shape[1] for p in pictures)
    sheet = numpy.ones((height, width, 4), dtype=numpy.float32)
    x = 0
    for p in pictures:
        sheet[height - p.shape[0]:, x:x + p.shape[1]] = p
        x += p.shape[1]
    img = bpy.data.images.new("Sheet", width, height)
    img.pixels.foreach_set(sheet.ravel())
    img.filepath_raw = out
    img.file_format = "PNG"
    img.save()


def render_sheet(out, path):
    reset()
    scene, cam = preview_scene((720, 200))
    objects = []
    spacing = 0.8
    for i, cid in enumerate(CHARACTERS):
        imported = import_glb(os.path.join(out, cid + ".glb"))
        for obj in imported:
            if obj.parent is None:
                # Side by side, each turned a little to show its props in three-quarter view.
                obj.location.x += (i - 2.5) * spacing
                obj.rotation_euler.z += math.radians(25)
        objects += imported
    bpy.context.view_layer.update()
    lo, hi = dims(objects)
    aim(cam, lo, hi, 0, margin=1.1, aspect=720 / 200)
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)


# ---------------------------------------------------------------------------------------


def character_heights():
    heights = {}
    for cid in CHARACTERS:
        with open(os.path.join(CONTENT, "Characters", cid + ".json"), encoding="utf-8") as f:
            heights[cid] = float(json.load(f)["figure"]["height"])
    return heights


def main(argv):
    out = os.path.join(CONTENT, "Models")
    preview = None
    sheet = None
    wanted = []
    i = 0
    while i < len(argv):
        if argv[i] in ("--out", "--preview", "--sheet") and i + 1 < len(argv):
            value = os.path.abspath(argv[i + 1])
            if argv[i] == "--out":
                out = value
            elif argv[i] == "--preview":
                preview = value
            else:
                sheet = value
            i += 2
        elif argv[i].startswith("-"):
            sys.exit(f"make-models: unknown option {argv[i]}")
        else:
            wanted.append(argv[i])
            i += 1
    every = list(CHARACTERS) + list(STORY_OBJECTS)
    for w in wanted:
        if w not in every:
            sys.exit(f"make-models: {w} is neither a character nor a story")
    ids = wanted or every
    os.makedirs(out, exist_ok=True)
    heights = character_heights()
    rows = []
    for mid in ids:
        if mid in CHARACTERS:
            objects = build_character(mid, heights[mid], CHARACTERS[mid]())
        else:
            objects = build_object(mid, STORY_OBJECTS[mid])
        lo, hi = dims(objects)
        path = os.path.join(out, mid + ".glb")
        # Written beside the old file and renamed over it, so a failed run keeps the old one.
        temp = os.path.join(out, "." + mid + ".tmp.glb")
        export(objects, temp)
        os.replace(temp, path)
        rows.append((mid, summarise(path), hi - lo, lo.z))
    if preview:
        render_previews(out, preview, ids)
    if sheet:
        render_sheet(out, sheet)
    print()
    print(f"{'model':<10}{'bytes':>9}{'triangles':>11}{'joints':>8}  {'morph targets':<14}"
          f"{'animations':<16}size (m, w x d x h)")
    bad = []
    for mid, s, size, ground in rows:
        print(f"{mid + '.glb':<10}{s['bytes']:>9}{s['triangles']:>11}{s['joints']:>8}  "
              f"{','.join(s['targets']) or '-':<14}{','.join(s['animations']) or '-':<16}"
              f"{size.x:.2f} x {size.y:.2f} x {size.z:.2f}")
        if s["bytes"] > MAX_BYTES:
            bad.append(f"{mid}.glb: {s['bytes']} bytes is more than {MAX_BYTES}")
        if abs(ground) > 0.001:
            bad.append(f"{mid}.glb: its lowest point is at {ground:.4f} m, not on the ground")
        if s["triangles"] > MAX_TRIANGLES:
            bad.append(f"{mid}.glb: {s['triangles']} triangles is more than {MAX_TRIANGLES}")
        if mid in CHARACTERS and (s["targets"] != ["MouthOpen"] or
                                  sorted(s["animations"]) != ["Idle", "Talking"]):
            bad.append(f"{mid}.glb: wants the MouthOpen target and the Idle and Talking "
                       "animations")
    for line in bad:
        print("make-models: " + line, file=sys.stderr)
    if bad:
        sys.exit(1)


if __name__ == "__main__":
    main(sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else [])
