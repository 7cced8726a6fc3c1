# Shared set-up for the cross builds (scripts/build-windows, scripts/package --windows and
# --arm64, tests/cross/): Debian's source entry beside its binary one, and the cross tools.
# Sourced after scripts/setup.sh; not meant to be run alone.

# The versions the Windows build and its tests were made with; CI installs exactly these.
DESK16_WINDOWS_TOOLS=(g++-mingw-w64-x86-64-posix=12.2.0-14+deb12u1+25.2+b1
                      wine64=8.0~repack-4 nsis=3.08-3+deb12u1 zip unzip)
DESK16_WINDOWS_SOURCES=(libsdl2=2.26.5+dfsg-1 zlib=1:1.2.13.dfsg-1 libpng1.6=1.6.39-2+deb12u5
                        giflib=5.2.1-2.5+deb12u1)

# Debian's source packages: a deb-src entry copied from the first deb entry of the Debian
# archive in debian.sources, with the same URIs, suites and Signed-By.
desk16_add_deb_src() {
  local list=/etc/apt/sources.list.d/desk16-deb-src.sources
  [ -e "$list" ] && return 0
  local stanza
  stanza=$(awk 'BEGIN { RS = ""; ORS = "\n" }
                /Types: deb/ && /URIs: [^\n]*\/debian\n/ { sub(/Types: deb/, "Types: deb-src"); print; exit }' \
           /etc/apt/sources.list.d/debian.sources)
  if [ -z "$stanza" ]; then
    echo "desk16: no Debian archive entry in /etc/apt/sources.list.d/debian.sources" >&2
    return 1
  fi
  printf '%s\n' "$stanza" >"$list"
  apt-get -o DPkg::Lock::Timeout=600 update -q
}

# desk16_apt_install PACKAGE[=VERSION]...: installs those not yet installed (as root).
desk16_apt_install() {
  local wanted=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "${package%%=*}" 2>/dev/null | grep -q 'install ok installed' ||
      wanted+=("$package")
  done
  [ ${#wanted[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "desk16: install first: sudo apt-get install -y ${wanted[*]}" >&2
    return 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q "${wanted[@]}"
}

# The tools of the Debian cross builds (scripts/package --arch ARCH) and of running their
# programs (qemu).
DESK16_QEMU=qemu-user-static=1:7.2+dfsg-7+deb12u18+b3
desk16_cross_tools() { echo "crossbuild-essential-$1=12.9"; }

# desk16_cross_install ARCH: ARCH added to dpkg's architectures, its cross toolchain, qemu, and
# the libraries the build links for ARCH (multiarch, the same versions as this machine's).
desk16_cross_install() {
  local arch=$1
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "desk16: first: sudo dpkg --add-architecture $arch && sudo apt-get update" >&2
      return 1
    fi
    dpkg --add-architecture "$arch"
    apt-get -o DPkg::Lock::Timeout=600 update -q
  fi
  desk16_apt_install "$(desk16_cross_tools "$arch")" "$DESK16_QEMU" "libsdl2-dev:$arch" \
      "libpng-dev:$arch" "libgif-dev:$arch" "zlib1g-dev:$arch"
}
