# Sourced first by every script that starts Wine; runs the script again without address randomisation.
#
# Wine maps its shared user data at 0x7ffe0000, a little above its loader, whose heap the kernel places at a
# random distance; now and then the heap lies there and the new process dies before any of its code runs
# ("failed to map the shared user data", exit code 1, silent under WINEDEBUG=-all; most likely also what
# CreateProcess reports as ERROR_INTERNAL_ERROR). Without randomisation every process has the same layout, and it leaves that place
# free. Where the personality cannot be set (a locked-down container), the script runs as it is.
if [ -z "${VORN_WINE_FIXED_LAYOUT:-}" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  export VORN_WINE_FIXED_LAYOUT=1
  exec setarch "$(uname -m)" -R "$0" "$@"
fi
