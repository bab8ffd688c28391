#!/bin/sh
# Makes noise.tif, the terrain texture: a soft light-grey field with a gentle ripple, a little
# lighter towards the top-left corner, inside a 2-pixel warm dark border, so that every terrain
# cell (one whole copy each) shows its edges. It stays light because the terrain multiplies it
# by the vertex colours. The border's channels differ and the field is not symmetric, so a
# swapped channel order or a flipped image shows in the loader's tests.
# Run once from anywhere; the result is committed. Needs ImageMagick's convert.
set -eu
cd "$(dirname "$0")"
convert -size 60x60 xc: \
    -fx '0.84 - 0.08*(i+j)/(w+h-2) + 0.03*sin(i*pi/5)*sin(j*pi/5)' \
    -bordercolor 'rgb(120,108,96)' -border 2 \
    -alpha off -type TrueColor -depth 8 -compress LZW -strip \
    noise.tif
