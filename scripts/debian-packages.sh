# Sourced by the scripts that need Debian packages: finds and installs the missing ones.

# Sets the array `missing` to those of the named packages that are not installed.
find_missing_packages() {
    missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
}

# Installs, quietly, those of the named packages that are not installed; `missing` names them
# afterwards. Fails when apt-get does.
install_missing_packages() {
    find_missing_packages "$@"
    ((${#missing[@]})) || return 0
    printf '== installing %s\n' "${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
