#!/usr/bin/env bash
# Draws the bundle's pictures and synthesizes its click sound (run by hand when they change;
# the results are committed in resources/).
set -euo pipefail
cd "$(dirname "$0")/../resources"
C=/usr/bin/convert

# A short click: 15 ms of a decaying 1.8 kHz tone.
sox -n -r 22050 -c 1 -b 16 click.wav synth 0.015 sine 1800 fade q 0 0.015 0.012 gain -3

# Splash backdrop: a warm evening sky over a hill with a sitting dog's silhouette.
$C -size 480x320 gradient:'#ffcc66-#cc5500' \
  -fill '#5a3a1a' -draw 'ellipse 240,360 320,110 0,360' \
  -fill '#2b1a0c' -draw 'ellipse 300,230 34,40 0,360' \
  -draw 'circle 300,176 300,150' \
  -draw 'polygon 282,160 276,130 292,152' -draw 'polygon 318,160 324,130 308,152' \
  -draw 'ellipse 336,250 30,8 0,360' \
  -quality 90 "A Dog.jpg"

# Product icon: a speech bubble with sound waves.
$C -size 128x128 xc:'#ffcc66' \
  -fill '#0033c0' -draw 'roundrectangle 14,18 114,90 18,18' \
  -draw 'polygon 34,86 30,112 58,88' \
  -fill none -stroke white -strokewidth 6 \
  -draw 'arc 34,34 70,74 -60,60' -draw 'arc 24,24 88,84 -50,50' \
  -quality 92 IconeVelantoris128x128.jpg

# Read picture: a green rounded button with a play triangle.
$C -size 206x120 xc:none \
  -fill '#2e8b57' -stroke '#1b5e3a' -strokewidth 4 -draw 'roundrectangle 4,4 201,115 24,24' \
  -fill white -stroke none -draw 'polygon 80,30 80,90 136,60' \
  Lire-206x120.png

# Stop picture: a red octagon with a white square.
$C -size 128x128 xc:none \
  -fill '#c0392b' -stroke '#7b241c' -strokewidth 4 \
  -draw 'polygon 40,4 88,4 124,40 124,88 88,124 40,124 4,88 4,40' \
  -fill white -stroke none -draw 'rectangle 44,44 84,84' \
  Stop128x128.png
