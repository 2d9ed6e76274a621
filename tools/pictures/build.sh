#!/usr/bin/env bash
# Rebuilds every picture under assets/pictures/ from tools/pictures/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

need_apt=()
command -v rsvg-convert >/dev/null || need_apt+=(librsvg2-bin)
# /usr/local/bin may carry a stand-in convert, so look for the real one.
[ -x /usr/bin/convert ] && [ -x /usr/bin/montage ] || need_apt+=(imagemagick)
[ -f /usr/share/fonts/truetype/andika/Andika-Bold.ttf ] || need_apt+=(fonts-sil-andika)
command -v npm >/dev/null || need_apt+=(npm)
command -v python3 >/dev/null || need_apt+=(python3)
if [ ${#need_apt[@]} -gt 0 ]; then
  echo "installing: ${need_apt[*]}"
  if ! apt-get install -y "${need_apt[@]}"; then
    apt-get update
    apt-get install -y "${need_apt[@]}"
  fi
fi

cd "$here"
if [ ! -d node_modules/@iconify-json/fluent-emoji-flat ] || [ ! -d node_modules/@iconify-json/noto ]; then
  npm ci --no-audit --no-fund
fi

python3 "$here/build.py"
python3 "$here/check.py"
