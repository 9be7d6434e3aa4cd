#!/bin/sh
# Regenerates the pictures and icons of the sample release and writes the language icons into the .lng
# files. Its outputs are committed, so the build itself needs neither ImageMagick nor Python.
# Usage: sample/make_assets.sh   (needs ImageMagick's convert and python3)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
setup="$here/setup"
product="$here/product"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

font=DejaVu-Sans-Bold
light_accent='#DE8C33'
dark_accent='#AC671C'
# PNGs without time stamps, so that a rerun gives the same bytes.
png() { convert "$@" -strip -define png:exclude-chunks=date,time "PNG32:$out"; }

# The product's mark: a rounded square with a play triangle, drawn on a 512 canvas and scaled down.
logo() { # colour size file [triangle-colour]
  convert -size 512x512 xc:none -fill "$1" -draw "roundrectangle 16,16 495,495 96,96" \
    -fill "${4:-white}" -draw "polygon 190,130 190,382 396,256" -resize "$2x$2" "$3"
}

# Header strip: 640 x 53 at 96 DPI, drawn twice as large so that it stays sharp up to 192 DPI (the wizard
# scales it down by averaging); the wizard draws the page title right-aligned from x = 144.
logo "$light_accent" 72 "$work/logo_light.png"
logo "$dark_accent" 72 "$work/logo_dark.png"
out="$setup/header.png"
png -size 106x1280 gradient:'#FFFFFF-#FCEBD8' -rotate 90 \
  "$work/logo_light.png" -geometry +24+16 -composite \
  -font "$font" -pointsize 44 -fill '#3A3A3A' -annotate +112+70 'VORN'
out="$setup/header_dark.png"
png -size 106x1280 gradient:'#262626-#3A2A1A' -rotate 90 \
  "$work/logo_dark.png" -geometry +24+16 -composite \
  -font "$font" -pointsize 44 -fill '#F0F0F0' -annotate +112+70 'VORN'

# Side picture of the full-screen pages: 188 x 435 at 96 DPI, drawn at twice that size.
side() { # top bottom mark-colour text-colour file triangle-colour
  logo "$3" 192 "$work/side_logo.png" "$6"
  out="$5"
  png -size 376x870 gradient:"$1-$2" \
    "$work/side_logo.png" -geometry +92+240 -composite \
    -font "$font" -pointsize 68 -fill "$4" -gravity north -annotate +0+472 'VORN' \
    -font DejaVu-Sans -pointsize 28 -annotate +0+560 'Media Player 5.40' -gravity northwest
}
side '#F3A852' '#C0661A' '#FFFFFF' '#FFFFFF' "$setup/wizard_light.png" "$light_accent"
side '#5A3A1C' '#1E1E1E' "$dark_accent" '#F0F0F0' "$setup/wizard_dark.png" white

# Picture of the add-ons page, shown at its own size at the top right: 96 x 96.
out="$setup/addons.png"
png -size 96x96 xc:none -fill '#4A90D9' -draw "roundrectangle 4,4 91,91 16,16" \
  -fill white -draw "rectangle 22,30 74,66" -fill '#4A90D9' -draw "polygon 26,62 42,44 54,56 62,48 70,62" \
  -fill '#FFD24A' -draw "circle 62,38 66,38"

# Icons: one .ico with 16 and 32 pixel images.
ico() { # file draw-command-producing-function
  f=$1; shift
  "$@" 16 "$work/i16.png"; "$@" 32 "$work/i32.png"
  convert "$work/i16.png" "$work/i32.png" "$f"
}
flag_ru() { convert -size "$1x$1" xc:white -fill '#0039A6' -draw "rectangle 0,$(($1/3)) $1,$((2*$1/3))" \
  -fill '#D52B1E' -draw "rectangle 0,$((2*$1/3)) $1,$1" -bordercolor '#9A9A9A' -shave 1x1 -border 1 \
  "PNG32:$2"; }
flag_de() { convert -size "$1x$1" xc:black -fill '#DD0000' -draw "rectangle 0,$(($1/3)) $1,$((2*$1/3))" \
  -fill '#FFCE00' -draw "rectangle 0,$((2*$1/3)) $1,$1" -bordercolor '#6A6A6A' -shave 1x1 -border 1 \
  "PNG32:$2"; }
flag_en() { s=$1; convert -size "${s}x${s}" xc:'#012169' \
  -stroke white -strokewidth $((s/5)) -draw "line 0,0 $s,$s" -draw "line 0,$s $s,0" \
  -stroke '#C8102E' -strokewidth $((s/12+1)) -draw "line 0,0 $s,$s" -draw "line 0,$s $s,0" -stroke none \
  -fill white -draw "rectangle $((s*5/12)),0 $((s*7/12-1)),$s" -draw "rectangle 0,$((s*5/12)) $s,$((s*7/12-1))" \
  -fill '#C8102E' -draw "rectangle $((s*11/24)),0 $((s*13/24-1)),$s" \
  -draw "rectangle 0,$((s*11/24)) $s,$((s*13/24-1))" "PNG32:$2"; }
mark() { logo "$light_accent" "$1" "PNG32:$2"; }
media() { # kind size file: audio is a round mark, video a wide frame
  if [ "$1" = audio ]; then
    convert -size 256x256 xc:none -fill "$light_accent" -draw "circle 128,128 128,8" \
      -fill white -draw "polygon 100,70 100,186 196,128" -resize "$2x$2" "PNG32:$3"
  else
    convert -size 256x256 xc:none -fill '#3A3A3A' -draw "roundrectangle 8,40 247,215 24,24" \
      -fill "$light_accent" -draw "polygon 100,80 100,176 180,128" -resize "$2x$2" "PNG32:$3"
  fi
}
audio() { media audio "$@"; }
video() { media video "$@"; }

ico "$work/English.ico" flag_en
ico "$work/Russian.ico" flag_ru
ico "$work/German.ico" flag_de
mkdir -p "$product/Icons" "$here/src/vorn"
ico "$here/src/vorn/vorn.ico" mark
ico "$product/Icons/audio.ico" audio
ico "$product/Icons/video.ico" video

# The language files carry their icon as hexadecimal text in [File] Icon=.
for lang in English Russian German; do
  python3 "$here/set_lng_icon.py" "$setup/$lang.lng" "$work/$lang.ico"
done
python3 "$here/make_licenses.py" "$setup"
echo "assets written"
