# Debian packages Tarvelo needs, and the one place that installs them.
# Sourced by scripts/run, scripts/test, scripts/bench and scripts/fuzz.

BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-svg-dev
    libxcb1-dev libxcb-res0-dev
    libwayland-dev
    libglib2.0-dev
    libsqlite3-dev nlohmann-json3-dev
)
# What the built program uses when it runs, beyond its build packages: Qt's
# own translations, so its standard dialogs speak the chosen language.
PROGRAM_PACKAGES=(
    qt6-translations-l10n
)
TEST_PACKAGES=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # The installed files are validated and rendered as a desktop would.
    appstream man-db
    xvfb xauth openbox dbus dbus-x11 x11-utils xdotool wmctrl
    # The Wayland tests: a headless sway with Xwayland, native clients, keys typed.
    sway xwayland foot wtype
    firefox-esr desktop-file-utils xdg-utils shared-mime-info fonts-dejavu-core
    locales
    clang libclang-rt-dev
)
# What scripts/bench needs beyond the tests: the tools the benchmarks are
# timed beside.
BENCH_PACKAGES=(
    hyperfine buku
)
# scripts/run without a display: the private display it runs Tarvelo on
# (Xvfb, a window manager, a session bus), a browser registered for HTML
# there, and the screenshot tool.
PRIVATE_DISPLAY_PACKAGES=(
    xvfb xauth openbox dbus dbus-x11 x11-utils wmctrl imagemagick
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

# configure_build DIR CMAKE_OPTIONS...: configures DIR with Ninja and exactly
# the options given. A DIR that another generator made is configured afresh
# (its cache and CMakeFiles are removed; what it built is rebuilt).
configure_build() {
    local dir=$1
    shift
    local cache=$dir/CMakeCache.txt
    if [ -f "$cache" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
        echo "$dir was made by another CMake generator; configuring it afresh with Ninja"
        rm -rf "$cache" "$dir/CMakeFiles"
    fi
    cmake -S . -B "$dir" -G Ninja "$@"
}
