# Sourced by the scripts that need Debian packages: finds and installs the missing ones.

# Sets the array `missing` to those of the named packages that are not installed.
find_missing_packages() {
    missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
}

# Runs a command as root: directly when we are root already (CI containers), through sudo
# otherwise. sudo drops the environment, so settings go on the command line (env NAME=value).
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# Installs, quietly, those of the named packages that are not installed; `missing` names them
# afterwards. Fails when apt-get does.
install_missing_packages() {
    find_missing_packages "$@"
    ((${#missing[@]})) || return 0
    printf '== installing %s\n' "${missing[*]}"
    as_root apt-get update -qq &&
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
