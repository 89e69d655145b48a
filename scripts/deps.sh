# Installs the Debian packages the project needs, skipping what is present.
# Sourced by ./run and ./test.

PLM_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache mold
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libical-dev tzdata
  clang libclang-rt-14-dev
  libfluidsynth-dev timgm6mb-soundfont python3 python3-mido
  qt6-image-formats-plugins libjpeg-turbo-progs
  xvfb xauth xdotool x11-utils openbox poppler-utils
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

# Sets PLM_CPU to the CPU seconds that this shell's finished children have
# used (`times` runs in this shell: in a subshell it would count none).
plm_children_cpu() {
  local f
  f=$(mktemp)
  times >"$f"
  PLM_CPU=$(tail -n 1 "$f" | awk '{
    t = 0
    for (i = 1; i <= 2; ++i) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] }
    printf "%d\n", t }')
  rm -f "$f"
}

# Runs a command as a named stage and says how long it took, in wall and CPU
# seconds; with PLM_STAGE_LOG set (CI), the stage and both figures are added
# to that file.
plm_stage() {
  local name=$1; shift
  local start cpu rc=0
  start=$(date +%s)
  plm_children_cpu
  cpu=$PLM_CPU
  "$@" || rc=$?
  plm_children_cpu
  local took=$(( $(date +%s) - start )) used=$(( PLM_CPU - cpu ))
  echo "== $name: ${took} s (CPU ${used} s)"
  if [ -n "${PLM_STAGE_LOG:-}" ]; then printf '%s\t%s\t%s\n' "$name" "$took" "$used" >>"$PLM_STAGE_LOG"; fi
  return $rc
}

plm_configure_and_build() {
  # $1 build folder, $2 the stages' name prefix ("" or "sanitizer "), rest:
  # extra CMake arguments
  local dir=$1 prefix=$2; shift 2
  plm_ccache_env
  # clang compiles this code in about half of gcc's time, instrumented or
  # not (a folder configured before keeps the compiler it was made with).
  CC=${CC:-clang} CXX=${CXX:-clang++} \
    plm_stage "${prefix}configure" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  plm_stage "${prefix}build" cmake --build "$dir"
}

# The compiler cache: one folder for every checkout (the build makes paths
# relative to the checkout), large enough for the three builds CI makes.
plm_ccache_env() {
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
  # The resource compiler writes each file's modification time into its
  # output (a clone's are all new): one fixed time, so that a clone in
  # another folder compiles the same resources alike.
  export QT_RCC_SOURCE_DATE_OVERRIDE=${QT_RCC_SOURCE_DATE_OVERRIDE:-1}
}

plm_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  echo "$n"
}
