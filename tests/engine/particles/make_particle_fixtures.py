#!/usr/bin/python3
"""Writes particle property lists with Python's plistlib into OUTDIR: the same system as XML and
as binary, a radius-mode system, files with an embedded texture (base64 of gzip or zlib data of a
PNG made by PIL), broken embedded textures, and capacities out of range."""
import base64
import gzip
import io
import os
import plistlib
import sys
import zlib

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def write(name, d, fmt=plistlib.FMT_XML):
    with open(os.path.join(out, name), "wb") as f:
        plistlib.dump(d, f, fmt=fmt)


gravity = {
    "maxParticles": 120, "angle": 90.0, "angleVariance": 10.0, "duration": -1.0,
    "blendFuncSource": 770, "blendFuncDestination": 1,
    "startColorRed": 1.0, "startColorGreen": 0.5, "startColorBlue": 0.25, "startColorAlpha": 1.0,
    "startColorVarianceRed": 0.1, "startColorVarianceGreen": 0.0, "startColorVarianceBlue": 0.0,
    "startColorVarianceAlpha": 0.0,
    "finishColorRed": 0.0, "finishColorGreen": 0.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
    "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
    "finishColorVarianceAlpha": 0.0,
    "startParticleSize": 32.0, "startParticleSizeVariance": 4.0,
    "finishParticleSize": -1.0, "finishParticleSizeVariance": 0.0,
    "sourcePositionx": 160.0, "sourcePositiony": 240.0,
    "sourcePositionVariancex": 7.0, "sourcePositionVariancey": 3.0,
    "emitterType": 0, "gravityx": 1.5, "gravityy": -9.0,
    "speed": 50.0, "speedVariance": 5.0,
    "radialAcceleration": 2.0, "radialAccelVariance": 0.5,
    "tangentialAcceleration": 3.0, "tangentialAccelVariance": 0.25,
    # radius keys in a gravity file are not read
    "maxRadius": 99.0, "minRadius": 98.0, "rotatePerSecond": 97.0,
    "particleLifespan": 2.0, "particleLifespanVariance": 0.5,
    "textureFileName": "fire.png",
}
write("gravity.plist", gravity)
write("gravity-binary.plist", gravity, plistlib.FMT_BINARY)
# Integers where reals are expected, and the other way round, read through the value's readings.
mixed = dict(gravity, angle=90, maxParticles=120.0, emitterType=0.0)
write("gravity-mixed.plist", mixed, plistlib.FMT_BINARY)

radius = {
    "maxParticles": 50, "emitterType": 1, "duration": 2.0,
    "maxRadius": 100.0, "maxRadiusVariance": 10.0, "minRadius": 5.0,
    "rotatePerSecond": 180.0, "rotatePerSecondVariance": 30.0,
    "gravityx": 77.0, "speed": 66.0,  # gravity keys in a radius file are not read
    "particleLifespan": 1.0,
}
write("radius.plist", radius)
write("nolife.plist", {"maxParticles": 30, "duration": -1.0, "startParticleSize": 8.0})

buf = io.BytesIO()
dot = Image.new("RGBA", (8, 4), (255, 0, 0, 255))
dot.putpixel((0, 0), (0, 255, 0, 255))
dot.save(buf, "PNG")
png = buf.getvalue()
write("embedded-gzip.plist", dict(gravity, textureFileName="embedded-gzip.png",
                                  textureImageData=base64.b64encode(gzip.compress(png)).decode("ascii")))
write("embedded-zlib.plist", dict(gravity, textureFileName="embedded-zlib.png",
                                  textureImageData=base64.b64encode(zlib.compress(png)).decode("ascii")),
      plistlib.FMT_BINARY)
broken = {
    "broken-base64.plist": "@@@@ this is not base64 @@@@",
    "broken-inflate.plist": base64.b64encode(b"\x1f\x8b\x08\x00garbage that does not inflate").decode(),
    "broken-image.plist": base64.b64encode(gzip.compress(b"not an image at all")).decode(),
    "broken-truncated.plist": base64.b64encode(gzip.compress(png)[:20]).decode(),
    "broken-empty.plist": "",
}
for name, data in broken.items():
    write(name, dict(gravity, textureFileName="missing-" + name + ".png", textureImageData=data))

write("too-many.plist", dict(gravity, maxParticles=16385))
write("negative.plist", dict(gravity, maxParticles=-1))
write("at-limit.plist", dict(gravity, maxParticles=16384))
with open(os.path.join(out, "not-a-plist.plist"), "wb") as f:
    f.write(b"<?xml version='1.0'?><plist><dict><key>maxParticles</key><integer>5")
