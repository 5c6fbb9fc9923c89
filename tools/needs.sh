# Sourced by the other tools: makes sure the build needs are on the machine,
# installing the Debian packages when run as root, else naming them in one line.
needs_packages() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v g++ >/dev/null || missing+=(g++)
  command -v python3 >/dev/null || missing+=(python3)
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  [ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
  [ -f /usr/share/unicode/CaseFolding.txt ] || missing+=(unicode-data)
  for extra in "$@"; do
    case "$extra" in
      tmux) command -v tmux >/dev/null || missing+=(tmux) ;;
      jq) command -v jq >/dev/null || missing+=(jq) ;;
      strace) command -v strace >/dev/null || missing+=(strace) ;;
      clang-16) command -v clang++-16 >/dev/null || missing+=(clang-16)
                ls /usr/lib/llvm-16/lib/clang/16/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
                  missing+=(libclang-rt-16-dev) ;;
      benchmark) [ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev) ;;
      time) [ -x /usr/bin/time ] || missing+=(time) ;;
      jsonschema) python3 -c 'import jsonschema' 2>/dev/null || missing+=(python3-jsonschema) ;;
      xfs) command -v mkfs.xfs >/dev/null || missing+=(xfsprogs) ;;
      browser) command -v chromium >/dev/null || missing+=(chromium) ;;
      dask) command -v dask-scheduler >/dev/null || missing+=(python3-distributed) ;;
      parallel) command -v parallel >/dev/null || missing+=(parallel) ;;
      peers) for tool in hyperfine mawk gawk sqlite3; do command -v $tool >/dev/null || missing+=($tool); done
             command -v mlr >/dev/null || missing+=(miller) ;;
      package) command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
               command -v man >/dev/null || missing+=(man-db)
               command -v lintian >/dev/null || missing+=(lintian) ;;
      windows) command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
                 missing+=(g++-mingw-w64-x86-64 mingw-w64)
               [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || missing+=(wine wine64) ;;
    esac
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing: ${missing[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "missing Debian packages, install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}
