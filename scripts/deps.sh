#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Velkarion needs.
# Idempotent: prints nothing and changes nothing when everything is already present.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config git ccache
    # Qt 6 and coroutines
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libqt6svg6 qt6-qpa-plugins qcoro-qt6-dev
    qt6-translations-l10n
    # libraries
    nlohmann-json3-dev libssl-dev libarchive-dev
    # X11 desktop integration
    libxcb1-dev libxcb-keysyms1-dev libxcb-xtest0-dev libxcb-res0-dev libatspi2.0-dev libgl-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
    xvfb xauth hyperfine dbus-daemon at-spi2-core openbox
    # applications from the archive that the real-apps test drives (GTK 3, Qt 5, Qt 6), the X
    # tools it types and copies with, and the accessibility reader it checks Velkarion with
    mousepad featherpad focuswriter xdotool xclip libglib2.0-bin python3-gi gir1.2-atspi-2.0
    # a GTK 3 dialog as a target of the desktop tests
    zenity
    # the Windows host: cross-compiled, and its tests run under Wine
    g++-mingw-w64-x86-64-posix wine64
    # the package and its checks (dpkg-shlibdeps comes with build-essential)
    lintian desktop-file-utils appstream x11-utils
    # anchors of the download and hashing benchmarks
    curl openssl
    # fuzz targets (libFuzzer comes with clang's runtime libraries)
    clang libclang-rt-14-dev
    # fonts: Latin plus real CJK glyphs for Korean and Chinese text
    fonts-dejavu-core fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "deps.sh: run as root or install sudo" >&2; exit 1; }
    sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
