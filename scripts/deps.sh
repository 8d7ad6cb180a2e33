# Debian packages Tarvelo needs, and the one place that installs them.
# Sourced by scripts/run and scripts/test.

BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-svg-dev
    libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-res0-dev libxcb-xtest0-dev
    libglib2.0-dev
)
TEST_PACKAGES=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth openbox dbus dbus-x11 x11-utils xdotool wmctrl
    firefox-esr desktop-file-utils xdg-utils shared-mime-info fonts-dejavu-core
    locales
    clang libclang-rt-dev
)
# What scripts/bench needs beyond the tests: the tools the benchmarks are
# timed beside.
BENCH_PACKAGES=(
    hyperfine buku
)
# The program cannot start without a web browser registered for HTML, and shows
# itself on a private display when there is none.
RUN_PACKAGES=(
    xvfb xauth openbox dbus dbus-x11 x11-utils xdotool wmctrl imagemagick
    firefox-esr desktop-file-utils xdg-utils shared-mime-info fonts-dejavu-core
)

missing_packages() {
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
            printf '%s\n' "$p"
        fi
    done
}

ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@" | sort -u)
    [ "${#missing[@]}" -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Tarvelo needs these Debian packages; install them with:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
}
