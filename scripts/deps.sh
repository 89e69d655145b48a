# Installs the Debian packages the project needs, skipping what is present.
# Sourced by ./run and ./test.

PLM_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libgl-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libical-dev tzdata
  clang libclang-rt-14-dev
  libfluidsynth-dev timgm6mb-soundfont python3-mido
  qt6-image-formats-plugins libjpeg-turbo-progs
  xvfb xauth xdotool openbox poppler-utils
)

plm_ensure_packages() {
  local missing=()
  local p
  for p in "${PLM_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "Missing packages and not root: ${missing[*]}" >&2; return 1
    fi
  fi
  plm_apt $sudo update -qq
  plm_apt $sudo install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get, waiting up to ten minutes while another installation (a fresh
# machine often runs its own updates first) holds the package lock.
plm_apt() {
  local sudo=""
  if [ "${1:-}" = sudo ]; then sudo=sudo; shift; fi
  local deadline=$(( $(date +%s) + 600 )) said="" out rc
  while :; do
    out=$($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=30 "$@" 2>&1) && rc=0 || rc=$?
    if [ $rc -eq 0 ] || ! grep -q -i 'could not get lock\|unable to acquire the dpkg frontend lock' <<<"$out"; then
      [ -n "$out" ] && printf '%s\n' "$out"
      return $rc
    fi
    if [ "$(date +%s)" -ge $deadline ]; then
      printf '%s\n' "$out" >&2
      echo "Another package installation held the lock for 10 minutes; try again when it has finished." >&2
      return $rc
    fi
    [ -n "$said" ] || { echo "Waiting for another package installation to finish..."; said=1; }
    sleep 5
  done
}

plm_configure_and_build() {
  # $1 build folder, rest: extra CMake arguments
  local dir=$1; shift
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir"
}

plm_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  echo "$n"
}
