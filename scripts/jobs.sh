# Sourced by the build and test scripts: how many compiler and test processes they start at once.

# QUORIX_JOBS when set. Otherwise every core on a CI machine (CI set, as CI services do), and at
# most three elsewhere, as the machine may be shared (the README's inner loop uses -j 3 too).
quorix_jobs() {
    local cores
    cores="$(nproc)"
    if [ -n "${QUORIX_JOBS:-}" ]; then
        echo "$QUORIX_JOBS"
    elif [ -n "${CI:-}" ]; then
        echo "$cores"
    else
        echo $((cores < 3 ? cores : 3))
    fi
}
