#!/usr/bin/env bash
# Installs the Debian packages the native build and the tests need. Quick when they are all there.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache
    juce-modules-source fst-dev
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxrender-dev libxtst-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libbenchmark-dev
    xvfb xauth x11-apps imagemagick openbox
)

. "$(dirname "${BASH_SOURCE[0]}")/debian-packages.sh"
install_missing_packages "${packages[@]}"
