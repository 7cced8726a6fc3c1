# Shared set-up for the scripts: installs the Debian packages the build needs (or says which to
# install when not root), then configures and builds into build/.
# Sourced by scripts/run-desktop and scripts/run-tests; not meant to be run alone.
set -euo pipefail

DESK16_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# xvfb, xdotool, xclip, openbox and libx11-dev are for the window tests (tests/window; xclip
# holds the clipboard for the paste test; openbox is the window manager they run under a second
# time; xserver-xorg-core with xserver-xorg-video-dummy is their X server of two monitors on one
# screen, for --display); libgif-dev for films;
# man-db and groff-base render the manual pages for their test; desktop-file-utils and appstream
# validate the menu entry and the AppStream metadata of an install; libespeak-ng1 is what
# --speak loads (its test synthesises speech into memory).
DESK16_PACKAGES=(build-essential cmake pkg-config python3 libsdl2-dev libpng-dev zlib1g-dev
                 libgif-dev libgtest-dev fonts-spleen xvfb xdotool xclip openbox libx11-dev
                 xserver-xorg-core xserver-xorg-video-dummy man-db
                 groff-base desktop-file-utils appstream libespeak-ng1
                 ${DESK16_EXTRA_PACKAGES:-})
# The test command also builds the web page and drives it in Chromium, Firefox and WebKit
# (tests/web; WebKit through its WebDriver and Selenium; terser minifies the page's scripts).
# Those tools are large, so only it installs them, and only as root; otherwise it says how, and
# the browser test is skipped. A node that came with its own npm is kept.
DESK16_BROWSER_TEST_PACKAGES=()
if [ "${0##*/}" = run-tests ]; then
  DESK16_BROWSER_TEST_PACKAGES=(emscripten terser chromium firefox-esr webkit2gtk-driver
                                python3-selenium)
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    DESK16_BROWSER_TEST_PACKAGES+=(nodejs npm)
  fi
fi

# The named packages that are not installed, one a line.
desk16_missing_packages() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      printf '%s\n' "$package"
    fi
  done
}

desk16_install() {
  local missing browser_test
  mapfile -t missing < <(desk16_missing_packages "${DESK16_PACKAGES[@]}")
  mapfile -t browser_test < <(desk16_missing_packages "${DESK16_BROWSER_TEST_PACKAGES[@]}")
  if [ "$(id -u)" -eq 0 ]; then
    missing+=("${browser_test[@]}")
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -q
    apt-get -o DPkg::Lock::Timeout=600 install -y -q "${missing[@]}"
    return 0
  fi
  if [ ${#browser_test[@]} -gt 0 ]; then
    echo "desk16: the browser test will be skipped; to run it, install:" >&2
    echo "  sudo apt-get install -y ${browser_test[*]}" >&2
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "desk16: some packages are missing; install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# desk16_build BUILD_DIR [CMAKE_ARGS...]
desk16_build() {
  local dir="$DESK16_ROOT/$1"
  shift
  cmake -S "$DESK16_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}
