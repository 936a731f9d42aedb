# Installs the tools and packages the build needs, only when something is missing.
# Usage: source scripts/deps.sh; snow_install_deps run|test

snow_install_deps() {
    local mode=$1
    local packages=(cmake ninja-build g++ pkg-config zlib1g-dev ccache)
    if [ "$mode" = test ]; then
        packages+=(libgtest-dev libgmock-dev libbenchmark-dev libeigen3-dev libglm-dev
                   clang lld libclang-rt-dev liblua5.4-dev libccd-dev libbullet-dev libenet-dev)
    fi
    local missing=()
    local p
    for p in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo=sudo
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
