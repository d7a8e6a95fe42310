#!/usr/bin/env bash
# The built program's writes seen from outside: a full disk (a real small tmpfs) over older
# files, a FIFO with a reader, device nodes through links, a name that is not UTF-8, --help into
# a full device, names that would break a message in two; and platforms that cannot start (an
# unknown plugin, Wayland without a compositor, an X server that never answers). Every failure is
# status 1 and one line; older files keep their checksums and no temporary file is left.
# Mounting and device nodes need root: without it those parts are skipped, and say so.
source "$(dirname "$0")/lib.sh"
program=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR QT_FONT_DPI
out=$E2E_TMP/out
mkdir "$out"

run() {
    status=0
    "$program" "$@" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" || status=$?
}

expect_error() {
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1 (stderr: $(cat "$E2E_TMP/stderr"))"
    [ "$(wc -l <"$E2E_TMP/stderr")" -eq 1 ] || fail "not one line on stderr: $(cat "$E2E_TMP/stderr")"
    [ "$(cat "$E2E_TMP/stderr")" = "$2" ] || fail "stderr: '$(cat "$E2E_TMP/stderr")', expected '$2'"
}

# Fails unless the last run printed one line on stderr that starts with $2, with status $1.
expect_error_start() {
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1 (stderr: $(cat "$E2E_TMP/stderr"))"
    [ "$(wc -l <"$E2E_TMP/stderr")" -eq 1 ] || fail "not one line on stderr: $(cat "$E2E_TMP/stderr")"
    case "$(cat "$E2E_TMP/stderr")" in
    "$2"*) ;;
    *) fail "stderr: '$(cat "$E2E_TMP/stderr")', expected it to start with '$2'" ;;
    esac
}

root=no
[ "$(id -u)" -eq 0 ] && root=yes

# A full disk over older files, for each format.
disk=$E2E_TMP/disk
mkdir "$disk"
if [ $root = yes ] && mount -t tmpfs -o size=200k tmpfs "$disk" 2>/dev/null; then
    trap 'umount "$disk" 2>/dev/null || true; e2e_cleanup' EXIT
    for name in old.pdf old.png old.csv small.svg; do
        case $name in
        *.svg) run --export "$disk/$name" --size 100x100 ;;
        *) run --export "$disk/$name" ;;
        esac
        [ "$status" -eq 0 ] || fail "$name did not fit on the empty disk: $(cat "$E2E_TMP/stderr")"
    done
    sums=$(cd "$disk" && sha256sum old.pdf old.png old.csv small.svg)
    dd if=/dev/zero of="$disk/fill" bs=1k count=400 2>/dev/null || true
    for name in old.pdf old.png old.csv; do
        run --export "$disk/$name"
        expect_error 1 "derivplot: cannot write \"$disk/$name\": No space left on device"
    done
    run --export "$disk/small.svg" --size 2000x2000
    expect_error 1 "derivplot: cannot write \"$disk/small.svg\": No space left on device"
    [ "$(cd "$disk" && sha256sum old.pdf old.png old.csv small.svg)" = "$sums" ] || fail "an older file changed"
    [ "$(ls -A "$disk" | tr '\n' ' ')" = "fill old.csv old.pdf old.png small.svg " ] || fail "left behind: $(ls -A "$disk")"
    # A large file that fails part of the way.
    rm "$disk/fill"
    # 60 KB left for a PNG of about 96 KB.
    dd if=/dev/zero of="$disk/fill" bs=1k count=$((200 - 60 - $(du -sk "$disk" | cut -f1))) 2>/dev/null
    run --export "$disk/big.png" --size 2000x1500
    expect_error 1 "derivplot: cannot write \"$disk/big.png\": No space left on device"
    [ ! -e "$disk/big.png" ] || fail "a part of big.png is left"
    umount "$disk"
    trap e2e_cleanup EXIT
else
    echo "skipped the full disk: mounting a tmpfs needs root"
fi

# A FIFO with a reader gets the whole table and stays a FIFO.
mkfifo "$out/pipe.csv"
timeout 30 cat "$out/pipe.csv" >"$E2E_TMP/from_pipe" &
reader=$!
run --export "$out/pipe.csv"
wait $reader || fail "the FIFO's reader did not finish"
[ "$status" -eq 0 ] || fail "FIFO: status $status: $(cat "$E2E_TMP/stderr")"
[ -p "$out/pipe.csv" ] || fail "the FIFO was replaced"
[ "$(wc -l <"$E2E_TMP/from_pipe")" -eq 630 ] || fail "the FIFO's reader got $(wc -l <"$E2E_TMP/from_pipe") lines"

# Device nodes of its own, through links: written into, never replaced.
if [ $root = yes ]; then
    mknod "$out/null" c 1 3
    ln -s "$out/null" "$out/x.csv"
    run --export "$out/x.csv"
    [ "$status" -eq 0 ] || fail "/dev/null: status $status: $(cat "$E2E_TMP/stderr")"
    [ -c "$out/null" ] && [ -L "$out/x.csv" ] || fail "the null device or its link was replaced"
    mknod "$out/full" c 1 7
    ln -s full "$out/full.png"
    run --export "$out/full.png"
    expect_error 1 "derivplot: cannot write \"$out/full.png\": No space left on device"
    [ -c "$out/full" ] || fail "the full device was replaced"
    rm "$out/null" "$out/x.csv" "$out/full" "$out/full.png"
else
    echo "skipped the device nodes: mknod needs root"
fi

# A name that is not UTF-8 names the very file.
mkdir "$out/names"
run --export "$out/names/"$'bad\xff\xfe.csv'
[ "$status" -eq 0 ] || fail "non-UTF-8 name: status $status: $(cat "$E2E_TMP/stderr")"
[ "$(ls "$out/names" | od -An -c | tr -s ' ')" = " b a d 377 376 . c s v \n" ] || fail "wrote $(ls "$out/names" | od -c)"

# Messages stay one line and name the real cause.
run --export "$out/missing/a"$'\n'"b.csv"
expect_error 1 "derivplot: cannot write \"$out/missing/a\\nb.csv\": the folder \"$out/missing\" does not exist"
ln -s "$out/gone/deeper/t.csv" "$out/dangling.csv"
run --export "$out/dangling.csv"
expect_error 1 "derivplot: cannot write \"$out/dangling.csv\": it is a link to \"$out/gone/deeper/t.csv\", whose folder \"$out/gone/deeper\" does not exist"
run --export "$out/$(printf 'n%.0s' $(seq 300)).csv"
expect_error_start 1 "derivplot: cannot write \"$out/nnn"
grep -q ': a name in the path is longer than the system allows (255 bytes)$' "$E2E_TMP/stderr" || fail "$(cat "$E2E_TMP/stderr")"

# Leading zeros read alike, however many.
run --export "$out/zeros.csv" --presses 0000000001
[ "$status" -eq 0 ] && [ "$(wc -l <"$out/zeros.csv")" -eq 630 ] || fail "--presses 0000000001: status $status"

# Help and version into a full device or a closed output.
status=0
"$program" --help >/dev/full 2>"$E2E_TMP/stderr" || status=$?
expect_error 1 "derivplot: cannot write to standard output: No space left on device"
status=0
"$program" --version >&- 2>"$E2E_TMP/stderr" || status=$?
expect_error 1 "derivplot: cannot write to standard output: Bad file descriptor"

# Platforms that cannot start: one line and status 1, no abort, no hang.
status=0
QT_QPA_PLATFORM=bogus timeout 20 "$program" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" || status=$?
expect_error_start 1 "derivplot: there is no Qt platform plugin \"bogus\" (there are: "
runtime=$E2E_TMP/runtime
mkdir -m 700 "$runtime"
status=0
QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR=$runtime timeout 20 "$program" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" || status=$?
case "$(cat "$E2E_TMP/stderr")" in
*"no Qt platform plugin \"wayland\""*) expect_error_start 1 "derivplot: there is no Qt platform plugin" ;;
*) expect_error 1 "derivplot: cannot open Wayland display \"wayland-0\": no compositor at \"$runtime/wayland-0\"" ;;
esac

# Display servers that take the connection and never answer. The X one takes the first display
# number from 150 whose socket it can bind (what no other server can then take from under it,
# unlike a name seen free a moment before), and names its socket in $ready once it listens.
mkdir -p /tmp/.X11-unix
ready=$E2E_TMP/xsocket
python3 - "$runtime/wayland-frozen" "$ready" <<'EOF' &
import os, socket, sys, time
servers = []
def listen(path):
    server = socket.socket(socket.AF_UNIX)
    server.bind(path)
    server.listen(8)
    server.settimeout(0.1)
    servers.append(server)
listen(sys.argv[1])
for n in range(150, 200):
    if os.path.exists(f"/tmp/.X{n}-lock"):
        continue
    try:
        listen(f"/tmp/.X11-unix/X{n}")
        break
    except OSError:
        pass
else:
    sys.exit("no free X display number")
with open(sys.argv[2] + ".new", "w") as named:
    named.write(servers[-1].getsockname())
os.rename(sys.argv[2] + ".new", sys.argv[2])
clients = []
end = time.time() + 40
while time.time() < end:
    for server in servers:
        try:
            clients.append(server.accept()[0])
        except socket.timeout:
            pass
EOF
frozen=$!
E2E_PIDS+=($frozen)
listening() { [ -s "$ready" ]; }
poll 30 listening || fail "the frozen servers did not start"
xsocket=$(cat "$ready")
start=$(date +%s)
status=0
QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-frozen XDG_RUNTIME_DIR=$runtime timeout 20 "$program" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" || status=$?
case "$(cat "$E2E_TMP/stderr")" in
*"no Qt platform plugin \"wayland\""*) expect_error_start 1 "derivplot: there is no Qt platform plugin" ;;
*) expect_error 1 "derivplot: cannot open Wayland display \"wayland-frozen\": the compositor did not answer within 3 s" ;;
esac
status=0
QT_QPA_PLATFORM=xcb DISPLAY=":${xsocket##*/X}" timeout 20 "$program" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" || status=$?
kill $frozen 2>/dev/null || true
rm -f "$xsocket"
expect_error 1 "derivplot: cannot open display \":${xsocket##*/X}\": the X server did not answer within 3 s"
[ $(($(date +%s) - start)) -lt 15 ] || fail "the frozen display servers took $(($(date +%s) - start)) s"

# An absurd logical resolution is refused at once.
status=0
QT_FONT_DPI=100000 timeout 20 "$program" --export "$out/dpi.png" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" || status=$?
expect_error 1 "derivplot: QT_FONT_DPI=\"100000\" is more than 960 dots per inch"

echo "command-line writes test passed"
