#!/usr/bin/env bash
# Rebuilds every picture under assets/pictures/ from tools/pictures/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The real convert: /usr/local/bin may carry a stand-in, so the package is what counts.
packages=(librsvg2-bin imagemagick fonts-sil-andika python3)
command -v npm >/dev/null || packages+=(npm)  # some builds of nodejs carry their own
bash "$here/../../scripts/install-packages" "${packages[@]}"

cd "$here"
if [ ! -d node_modules/@iconify-json/fluent-emoji-flat ] || [ ! -d node_modules/@iconify-json/noto ]; then
  npm ci --no-audit --no-fund
fi

python3 "$here/build.py"
python3 "$here/check.py"
