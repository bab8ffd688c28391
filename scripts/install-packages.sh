# Sourced by the two set-up scripts: installs the Debian packages that are missing.
# Usage: install_packages NAME...

install_packages() {
    local missing=()
    local name
    for name in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed"; then
            missing+=("$name")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q \
        --no-install-recommends "${missing[@]}"
}

# What building the viewer needs.
viewer_packages=(
    g++ cmake make pkg-config
    liballegro5-dev liballegro-image5-dev liballegro-ttf5-dev
    libtiff-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev ttf-bitstream-vera
)

# What the tests and benchmarks need besides.
test_packages=(
    libgtest-dev libbenchmark-dev python3
    xvfb xauth xdotool imagemagick x11-utils
)
