#!/usr/bin/env python3
"""Runs inside an old Linux system (scripts/test-bullseye.sh): loads every
shipped Linux plug-in with that system's C library, renders a test signal
through it with a few settings, and compares every sample with a model of the
effect written here from its description (not from the product's code).

    old-system-host.py DIST

DIST holds lv2/ and vst/ as in dist/linux. The VST 2 plug-ins and the LV2
libraries are driven through ctypes, as a host drives them; the LV2 bundles
also go through the system's own lilv tools (lv2ls, lv2info, lv2apply), which
must say nothing on stderr. Exit status 0 when everything held.
"""
import ctypes
import math
import os
import platform
import struct
import subprocess
import sys
import tempfile

DIST = sys.argv[1]
BASE = "http://www.grimbolt.example/plugins/flickwise/"
FRAMES = 3000
BLOCK = 512
failures = []


def fail(text):
    failures.append(text)
    print("FAIL " + text)


# ---------------------------------------------------------------- the model

def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def leap_length(v):
    return 1 - int(math.pow(v, 1.5) * -80.0)


def model(channels, leap, polarize, fold):
    """Every flipped frame (0, L + 1, ...) times the gain, then the fold; in
    double, rounded to float once at the end. The parameters reach the plug-in
    as floats."""
    period = leap_length(f32(leap)) + 1
    gain = f32((0.5 - f32(polarize)) * 2.0)
    out = []
    for samples in channels:
        channel = []
        for i, x in enumerate(samples):
            b = (gain if i % period == 0 else 1.0) * x
            if fold:
                b = 1.0 - b if b > 0.0 else -1.0 - b
            channel.append(f32(b))
        out.append(channel)
    return out


def signal(channels):
    """Noise in -1.2..1.2 from a fixed generator, with exact zeros mixed in."""
    state = 12345
    out = []
    for _ in range(channels):
        samples = []
        for i in range(FRAMES):
            state = (state * 1103515245 + 12345) % 2 ** 31
            samples.append(0.0 if i % 37 == 0 else f32((state / 2 ** 31) * 2.4 - 1.2))
        out.append(samples)
    return out


def compare(name, got, want):
    for ch, (g, w) in enumerate(zip(got, want)):
        for i, (a, b) in enumerate(zip(g, w)):
            if struct.pack("<f", a) != struct.pack("<f", b):
                fail(f"{name}: channel {ch} frame {i} is {a!r}, the model says {b!r}")
                return
    print(f"ok   {name}: {len(got)} x {len(got[0])} samples as the model")


# Settings: name, leap, polarize, implode, and whether the fold is on (the VST
# parameter above 0.5, the LV2 switch above 0).
SETTINGS = [
    ("defaults", 0.0, 0.5, 0.0),
    ("leap-2-flip", 0.06, 1.0, 0.0),
    ("leap-29-fold", 0.5, 0.3, 1.0),
    ("leap-81", 1.0, 0.8, 0.0),
    ("implode-0.3", 0.1, 0.9, 0.3),
]

# ---------------------------------------------------------------- VST 2

IntPtr = ctypes.c_ssize_t
FloatPtrPtr = ctypes.POINTER(ctypes.POINTER(ctypes.c_float))


class AEffect(ctypes.Structure):
    pass


Dispatcher = ctypes.CFUNCTYPE(IntPtr, ctypes.POINTER(AEffect), ctypes.c_int32, ctypes.c_int32, IntPtr,
                              ctypes.c_void_p, ctypes.c_float)
Process = ctypes.CFUNCTYPE(None, ctypes.POINTER(AEffect), FloatPtrPtr, FloatPtrPtr, ctypes.c_int32)
SetParameter = ctypes.CFUNCTYPE(None, ctypes.POINTER(AEffect), ctypes.c_int32, ctypes.c_float)
AEffect._fields_ = [
    ("magic", ctypes.c_int32), ("dispatcher", Dispatcher), ("process", Process),
    ("setParameter", SetParameter), ("getParameter", ctypes.c_void_p),
    ("numPrograms", ctypes.c_int32), ("numParams", ctypes.c_int32), ("numInputs", ctypes.c_int32),
    ("numOutputs", ctypes.c_int32), ("flags", ctypes.c_int32), ("resvd1", IntPtr), ("resvd2", IntPtr),
    ("initialDelay", ctypes.c_int32), ("realQualities", ctypes.c_int32), ("offQualities", ctypes.c_int32),
    ("ioRatio", ctypes.c_float), ("object", ctypes.c_void_p), ("user", ctypes.c_void_p),
    ("uniqueID", ctypes.c_int32), ("version", ctypes.c_int32), ("processReplacing", Process),
    ("processDoubleReplacing", ctypes.c_void_p), ("future", ctypes.c_char * 56),
]
HostCallback = ctypes.CFUNCTYPE(IntPtr, ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32, IntPtr, ctypes.c_void_p,
                                ctypes.c_float)
host_callback = HostCallback(lambda effect, opcode, index, value, ptr, opt: 2400 if opcode == 1 else 0)
EFF_OPEN, EFF_CLOSE, EFF_MAINS_CHANGED, EFF_GET_PROGRAM_NAME_INDEXED, EFF_GET_EFFECT_NAME = 0, 1, 12, 29, 45


def buffers(channels, frames):
    arrays = [(ctypes.c_float * frames)() for _ in range(channels)]
    pointers = (ctypes.POINTER(ctypes.c_float) * channels)(*[ctypes.cast(a, ctypes.POINTER(ctypes.c_float))
                                                             for a in arrays])
    return arrays, pointers


def load(path):
    """The library, or None with the loader's reason as a failure."""
    try:
        # Every symbol bound now, as hosts that load with RTLD_NOW do.
        return ctypes.CDLL(path, mode=os.RTLD_NOW)
    except OSError as error:
        fail(f"this system cannot load {path}: {error}")
        return None


def vst_render(path, setting):
    library = load(path)
    if not library:
        return None
    entry = library.VSTPluginMain
    entry.restype = ctypes.POINTER(AEffect)
    entry.argtypes = [HostCallback]
    effect = entry(host_callback)
    if not effect:
        fail(f"{path}: VSTPluginMain gave no effect")
        return None
    e = effect.contents
    channels = e.numInputs
    name = ctypes.create_string_buffer(64)
    e.dispatcher(effect, EFF_GET_EFFECT_NAME, 0, 0, ctypes.cast(name, ctypes.c_void_p), 0.0)
    program = ctypes.create_string_buffer(32)
    listed = e.dispatcher(effect, EFF_GET_PROGRAM_NAME_INDEXED, 0, -1, ctypes.cast(program, ctypes.c_void_p), 0.0)
    if e.magic != 0x56737450 or listed != 1 or program.value != b"vevuzu":
        fail(f"{path}: magic {e.magic:#x}, program 0 {program.value!r} ({listed})")
    e.dispatcher(effect, EFF_OPEN, 0, 0, None, 0.0)
    e.dispatcher(effect, EFF_MAINS_CHANGED, 0, 1, None, 0.0)
    _, leap, polarize, implode = setting
    for index, value in enumerate((leap, polarize, implode)):
        e.setParameter(effect, index, value)
    source = signal(channels)
    ins, in_pointers = buffers(channels, BLOCK)
    outs, out_pointers = buffers(channels, BLOCK)
    got = [[] for _ in range(channels)]
    for start in range(0, FRAMES, BLOCK):
        n = min(BLOCK, FRAMES - start)
        for ch in range(channels):
            ins[ch][:n] = source[ch][start:start + n]
        e.processReplacing(effect, in_pointers, out_pointers, n)
        for ch in range(channels):
            got[ch].extend(outs[ch][:n])
    e.dispatcher(effect, EFF_MAINS_CHANGED, 0, 0, None, 0.0)
    e.dispatcher(effect, EFF_CLOSE, 0, 0, None, 0.0)
    return name.value.decode(), source, got


def check_vst(variant):
    path = os.path.join(DIST, "vst", f"flickwise_{variant}.so")
    for setting in SETTINGS:
        result = vst_render(path, setting)
        if not result:
            return
        name, source, got = result
        _, leap, polarize, implode = setting
        compare(f"VST 2 {name} {setting[0]}", got, model(source, leap, polarize, implode > 0.5))


# ---------------------------------------------------------------- LV2

class Lv2Descriptor(ctypes.Structure):
    _fields_ = [
        ("URI", ctypes.c_char_p),
        ("instantiate", ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.c_double, ctypes.c_char_p,
                                         ctypes.c_void_p)),
        ("connect_port", ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p)),
        ("activate", ctypes.CFUNCTYPE(None, ctypes.c_void_p)),
        ("run", ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_uint32)),
        ("deactivate", ctypes.CFUNCTYPE(None, ctypes.c_void_p)),
        ("cleanup", ctypes.CFUNCTYPE(None, ctypes.c_void_p)),
        ("extension_data", ctypes.c_void_p),
    ]


def lv2_render(variant, setting):
    bundle = os.path.join(DIST, "lv2", f"flickwise_{variant}.lv2")
    library = load(os.path.join(bundle, "flickwise.so"))
    if not library:
        return None
    library.lv2_descriptor.restype = ctypes.POINTER(Lv2Descriptor)
    library.lv2_descriptor.argtypes = [ctypes.c_uint32]
    d = library.lv2_descriptor(0).contents
    if d.URI.decode() != BASE + variant:
        fail(f"{bundle}: URI {d.URI!r}")
    features = (ctypes.c_void_p * 1)(None)
    handle = d.instantiate(ctypes.byref(d), 48000.0, (bundle + "/").encode(), features)
    channels = 2 if variant == "stereo" else 1
    _, leap, polarize, implode = setting
    controls = [ctypes.c_float(v) for v in (leap, polarize, implode, 1.0)]
    for port in range(3):
        d.connect_port(handle, port, ctypes.byref(controls[port]))
    d.connect_port(handle, 3 + 2 * channels, ctypes.byref(controls[3]))
    source = signal(channels)
    ins, _ = buffers(channels, BLOCK)
    outs, _ = buffers(channels, BLOCK)
    for ch in range(channels):
        d.connect_port(handle, 3 + ch, ctypes.cast(ins[ch], ctypes.c_void_p))
        d.connect_port(handle, 3 + channels + ch, ctypes.cast(outs[ch], ctypes.c_void_p))
    d.activate(handle)
    got = [[] for _ in range(channels)]
    for start in range(0, FRAMES, BLOCK):
        n = min(BLOCK, FRAMES - start)
        for ch in range(channels):
            ins[ch][:n] = source[ch][start:start + n]
        d.run(handle, n)
        for ch in range(channels):
            got[ch].extend(outs[ch][:n])
    d.deactivate(handle)
    d.cleanup(handle)
    return source, got


def check_lv2(variant):
    for setting in SETTINGS:
        result = lv2_render(variant, setting)
        if not result:
            return
        source, got = result
        _, leap, polarize, implode = setting
        compare(f"LV2 {variant} {setting[0]}", got, model(source, leap, polarize, implode > 0.0))


# ---------------------------------------------------------------- lilv's tools

def write_wav(path, channels):
    frames = len(channels[0])
    data = b"".join(struct.pack("<f", channels[ch][i]) for i in range(frames) for ch in range(len(channels)))
    fmt = struct.pack("<HHIIHH", 3, len(channels), 48000, 48000 * 4 * len(channels), 4 * len(channels), 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def read_wav(path):
    raw = open(path, "rb").read()
    position, channels, samples = 12, 0, None
    while position + 8 <= len(raw):
        tag, size = raw[position:position + 4], struct.unpack_from("<I", raw, position + 4)[0]
        body = raw[position + 8:position + 8 + size]
        if tag == b"fmt ":
            tag_format, channels = struct.unpack_from("<HH", body)
            bits = struct.unpack_from("<H", body, 14)[0]
            if bits != 32 or tag_format not in (3, 0xFFFE):
                raise ValueError(f"{path}: not 32-bit float")
        elif tag == b"data":
            samples = struct.unpack(f"<{size // 4}f", body)
        position += 8 + size + (size & 1)
    return [list(samples[ch::channels]) for ch in range(channels)]


def tool(name, *args):
    result = subprocess.run([name, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True,
                            env=dict(os.environ, LV2_PATH=os.path.join(DIST, "lv2")))
    if result.returncode != 0 or result.stderr:
        fail(f"{name} {' '.join(args)}: status {result.returncode}, stderr: {result.stderr.strip()}")
    return result.stdout


def check_lilv():
    listed = tool("lv2ls").split()
    if sorted(listed) != [BASE + "mono", BASE + "stereo"]:
        fail(f"lv2ls lists {listed}")
    else:
        print(f"ok   lv2ls lists both plug-ins, nothing on stderr")
    for variant in ("stereo", "mono"):
        info = tool("lv2info", BASE + variant)
        if "vevuzu" not in info or "enabled" not in info:
            fail(f"lv2info {variant} shows no preset vevuzu or no enabled port")
        else:
            print(f"ok   lv2info {variant}: every port and the preset vevuzu, nothing on stderr")
        channels = 2 if variant == "stereo" else 1
        source = signal(channels)
        with tempfile.TemporaryDirectory() as work:
            dry, wet = os.path.join(work, "dry.wav"), os.path.join(work, "wet.wav")
            write_wav(dry, source)
            tool("lv2apply", "-i", dry, "-o", wet, "-c", "leap", "0.06", "-c", "polarize", "1", "-c", "implode",
                 "0.3", BASE + variant)
            got = read_wav(wet) if os.path.exists(wet) else [[]]
        compare(f"lv2apply {variant}", got, model(source, 0.06, 1.0, True))


def check_every_library():
    """Every shipped .so loads with every symbol bound, UI libraries too, and
    shows its entry point."""
    entries = ("VSTPluginMain", "lv2_descriptor", "lv2ui_descriptor")
    count = 0
    for folder, _, names in sorted(os.walk(DIST)):
        for name in sorted(names):
            if name.endswith(".so"):
                path = os.path.join(folder, name)
                library = load(path)
                if library and not any(hasattr(library, entry) for entry in entries):
                    fail(f"{path} has none of {entries}")
                elif library:
                    count += 1
    print(f"ok   {count} libraries load with every symbol bound")


def main():
    print(f"system: {platform.libc_ver()[0]} {platform.libc_ver()[1]}, libc {os.confstr('CS_GNU_LIBC_VERSION')}")
    check_every_library()
    for variant in ("stereo", "mono"):
        check_vst(variant)
        check_lv2(variant)
    check_lilv()
    print(f"{len(failures)} failures")
    return 1 if failures else 0


sys.exit(main())
