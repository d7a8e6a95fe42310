#!/usr/bin/env bash
# The built program's writes seen from outside: a full disk (a real small tmpfs) over older
# files, a FIFO with a reader, device nodes through links, a name that is not UTF-8, --help into
# a full device, names that would break a message in two; and platforms that cannot start (an
# unknown plugin, Wayland without a compositor, an X server that never answers); then a table, a
# row a case: links to the program's own descriptors, signals during a write, size and memory
# limits, screen scaling, fonts, and what a replaced file keeps. Every failure is status 1 and
# one line; older files keep their checksums and nothing is left behind. Mounting, device nodes
# and other users need root: without it those parts are skipped, and say so.
source "$(dirname "$0")/lib.sh"
program=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR QT_FONT_DPI QT_SCALE_FACTOR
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


# The table. Each row: NAME | WHERE | STATUS | STDERR | COMMAND | CHECK. COMMAND runs in bash in a
# fresh folder $D on the file system WHERE: disk (the tests' own), tmpfs (a real tmpfs), fuse
# (bindfs, which has no unnamed files, so that the writer falls back to a named temporary file)
# or root (the disk, for a row that needs root), or limit (the disk, for a row that limits the
# address space: not where the program is built with AddressSanitizer, whose shadow memory no
# such limit leaves room for); a row whose file system, user or build cannot be had is skipped,
# and says so. The exit status must be STATUS, stderr the one line STDERR (nothing where
# that is empty), and CHECK, run in $D, must pass. $P is the program.
P=$(readlink -f "$program")
sanitized=$(ldd "$P" 2>/dev/null | grep -q libasan && echo yes || echo no)
rows=$E2E_TMP/rows
ref=$E2E_TMP/reference
mkdir "$rows" "$ref"
(cd "$ref" && "$P" --export plain.png && "$P" --export plain.svg) || fail "no reference pictures"
# A fontconfig that finds no font at all.
nofont=$E2E_TMP/nofont
mkdir -p "$nofont/none"
printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
    "$nofont/none" "$nofont/cache" >"$nofont/fonts.conf"
where_tmpfs=
where_fuse=
if [ $root = yes ] && mkdir "$E2E_TMP/tmpfs" && mount -t tmpfs -o size=64m tmpfs "$E2E_TMP/tmpfs" 2>/dev/null; then
    where_tmpfs=$E2E_TMP/tmpfs
fi
if [ $root = yes ] && command -v bindfs >/dev/null && mkdir "$E2E_TMP/fuse-src" "$E2E_TMP/fuse" &&
    bindfs "$E2E_TMP/fuse-src" "$E2E_TMP/fuse" 2>/dev/null; then
    where_fuse=$E2E_TMP/fuse
fi
unmount_rows() {
    [ -z "$where_fuse" ] || fusermount -u "$where_fuse" || true
    [ -z "$where_tmpfs" ] || umount "$where_tmpfs" || true
    e2e_cleanup
}
trap unmount_rows EXIT

# Writes each FILE as an export and remembers its checksum.
older() {
    local file
    for file in "$@"; do
        "$P" --export "$file" || return 1
        sha256sum "$file" >>"$E2E_TMP/older.sums"
    done
}
# Each FILE is byte for byte what older() wrote (a hard link's other name: for that file).
kept() {
    local file
    for file in "$@"; do
        grep -q "^$(sha256sum "$file" | cut -d' ' -f1) " "$E2E_TMP/older.sums" || { echo "$file changed"; return 1; }
    done
}
# The folder holds NAMES and nothing else, hidden names included.
only() {
    local names
    names=$(ls -A | tr '\n' ' ')
    [ "${names% }" = "$*" ] || { echo "left: $names"; return 1; }
}
same() { cmp -s "$1" "$ref/$2" || { echo "$1 differs from $2"; return 1; }; }
lines() { [ "$(wc -l <"$1")" -eq "$2" ] || { echo "$1 has $(wc -l <"$1") lines"; return 1; }; }
first() { [ "$(head -n1 "$1")" = "$2" ] || { echo "$1 starts with $(head -n1 "$1")"; return 1; }; }
last() { [ "$(tail -n1 "$1")" = "$2" ] || { echo "$1 ends with $(tail -n1 "$1")"; return 1; }; }
# FILE is a whole file of its format, as outside tools read it.
valid() {
    case $1 in
    *.png) identify "$1" >/dev/null 2>&1 ;;
    *.svg) rsvg-convert "$1" >/dev/null 2>&1 ;;
    *.pdf) pdfinfo "$1" >/dev/null 2>&1 ;;
    *.csv) [ "$(head -n1 "$1")" = x,y,dy ] && [ $((($(wc -l <"$1") - 1) % 629)) -eq 0 ] ;;
    esac || { echo "$1 is not a whole file"; return 1; }
}
pagesize() {
    pdfinfo "$1" | grep -q '^Page size: *689 x 385 pts' || { echo "$1: $(pdfinfo "$1" | grep 'Page size')"; return 1; }
}
owner() { [ "$(stat -c '%u:%g %a' "$1")" = "$2 $3" ] || { echo "$1 is $(stat -c '%u:%g %a' "$1")"; return 1; }; }
# The extended attributes of FILE, its access control list among them, as names and bytes.
attributes() {
    python3 -c 'import os, sys
for name in sorted(os.listxattr(sys.argv[1])): print(name, os.getxattr(sys.argv[1], name).hex())' "$1"
}
# Gives FILE a user attribute and an access control list (owner rw, user 1234 r, group r, mask r,
# others nothing), and remembers them (remember() again after a chmod, which changes the list).
tag() {
    python3 -c 'import os, struct, sys
os.setxattr(sys.argv[1], "user.tag", b"kept")
entries = [(1, 6, 0xffffffff), (2, 4, 1234), (4, 4, 0xffffffff), (16, 4, 0xffffffff), (32, 0, 0xffffffff)]
acl = struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *entry) for entry in entries)
os.setxattr(sys.argv[1], "system.posix_acl_access", acl)' "$1" && remember "$1"
}
remember() { attributes "$1" >"$E2E_TMP/attributes"; }
tagged() { [ "$(attributes "$1")" = "$(cat "$E2E_TMP/attributes")" ] || { echo "$1 has $(attributes "$1")"; return 1; }; }
# Exports FILE (a link to the standard output) into a pipe, which writes OUT.
through_a_pipe() {
    local out=$1
    shift
    "$P" --export "$@" | cat >"$out"
}
# Runs the export with SIGINT and SIGQUIT at their defaults (a shell starts background jobs with
# them ignored), sends SIGNAL once the program has a file open in this folder (the new file,
# being written) and returns the program's status.
interrupt() {
    local signal=$1 pid i
    shift
    python3 -c 'import os, signal, sys
for number in (signal.SIGINT, signal.SIGQUIT): signal.signal(number, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$P" --export "$@" &
    pid=$!
    for i in $(seq 3000); do
        ls -l "/proc/$pid/fd" 2>/dev/null | grep -q " $PWD/" && break
        sleep 0.01
    done
    kill "-$signal" "$pid"
    wait "$pid" 2>/dev/null
}
# Exports FILE under address-space limits from too little to plenty: each run either writes a
# whole file (status 0, nothing on stderr) or ends with status 1 and one line saying that memory
# ran out, the file before it left as it was; at least one of each. Never a signal, never
# anything left behind.
memory_sweep() {
    local file=$1 limit status wrote=0 refused=0 before
    shift
    for limit in 95000 110000 125000 150000 190000 250000 330000 450000 650000; do
        before=$(sha256sum "$file")
        status=0
        (ulimit -v $limit && exec "$P" --export "$file" "$@") 2>"$E2E_TMP/sweep.err" || status=$?
        case $status in
        0)
            [ ! -s "$E2E_TMP/sweep.err" ] && valid "$file" >/dev/null ||
                { echo "$limit: $(cat "$E2E_TMP/sweep.err")"; return 1; }
            wrote=$((wrote + 1))
            ;;
        1)
            [ "$(wc -l <"$E2E_TMP/sweep.err")" -eq 1 ] && [ "$(sha256sum "$file")" = "$before" ] &&
                grep -q "^derivplot: cannot write \"$file\": not enough memory" "$E2E_TMP/sweep.err" ||
                { echo "$limit: $(cat "$E2E_TMP/sweep.err")"; return 1; }
            refused=$((refused + 1))
            ;;
        *) echo "$limit: status $status: $(cat "$E2E_TMP/sweep.err")"; return 1 ;;
        esac
        [ "$(ls -A)" = "$file" ] || { echo "$limit: left $(ls -A | tr '\n' ' ')"; return 1; }
    done
    [ $wrote -gt 0 ] && [ $refused -gt 0 ] || { echo "wrote $wrote times, refused $refused times"; return 1; }
}

table=$(cat <<'ROWS'
stdout_link_appends_to_the_log        |disk |0  | |printf 'line1\n' >log.txt; ln -s /dev/stdout so.csv; "$P" --export so.csv >>log.txt |first log.txt line1 && lines log.txt 631 && only log.txt so.csv
stdout_link_between_two_lines         |disk |0  | |ln -s /dev/stdout so.csv; { echo header; "$P" --export so.csv; echo footer; } >report.txt |first report.txt header && last report.txt footer && lines report.txt 632
stdout_link_through_a_pipe            |disk |0  | |ln -s /dev/stdout so.csv; through_a_pipe piped.csv so.csv |valid piped.csv && lines piped.csv 630 && only piped.csv so.csv
proc_self_fd_link                     |disk |0  | |printf 'line1\n' >log.txt; ln -s /proc/self/fd/1 fd.svg; "$P" --export fd.svg >>log.txt |first log.txt line1 && last log.txt '</svg>' && only fd.svg log.txt
descriptor_that_is_not_open           |disk |1  |derivplot: cannot write "nine.csv": Bad file descriptor |ln -s /dev/fd/87 nine.csv; "$P" --export nine.csv |only nine.csv
interrupt_png_sigint                  |disk |130| |older t.png; interrupt INT t.png --presses 1000 --size 8192x8192 |kept t.png && only t.png
interrupt_png_sigterm                 |disk |143| |older t.png; interrupt TERM t.png --presses 1000 --size 8192x8192 |kept t.png && only t.png
interrupt_png_sighup                  |disk |129| |older t.png; interrupt HUP t.png --presses 1000 --size 8192x8192 |kept t.png && only t.png
interrupt_png_sigquit                 |disk |131| |older t.png; ulimit -c 0; interrupt QUIT t.png --presses 1000 --size 8192x8192 |kept t.png && only t.png
interrupt_png_sigkill                 |disk |137| |older t.png; interrupt KILL t.png --presses 1000 --size 8192x8192 |kept t.png && only t.png
interrupt_csv_sigint_on_tmpfs         |tmpfs|130| |older c.csv; interrupt INT c.csv --presses 1000 |kept c.csv && only c.csv
interrupt_csv_sigterm_on_tmpfs        |tmpfs|143| |older c.csv; interrupt TERM c.csv --presses 1000 |kept c.csv && only c.csv
interrupt_csv_sigkill_on_tmpfs        |tmpfs|137| |older c.csv; interrupt KILL c.csv --presses 1000 |kept c.csv && only c.csv
interrupt_csv_sigint_named_temporary  |fuse |130| |older c.csv; interrupt INT c.csv --presses 1000 |kept c.csv && only c.csv
interrupt_csv_sigterm_named_temporary |fuse |143| |older c.csv; interrupt TERM c.csv --presses 1000 |kept c.csv && only c.csv
interrupt_csv_sighup_named_temporary  |fuse |129| |older c.csv; interrupt HUP c.csv --presses 1000 |kept c.csv && only c.csv
interrupt_csv_sigquit_named_temporary |fuse |131| |older c.csv; ulimit -c 0; interrupt QUIT c.csv --presses 1000 |kept c.csv && only c.csv
replaced_through_a_named_temporary    |fuse |0  | |older c.csv; "$P" --export c.csv --presses 2 |valid c.csv && lines c.csv 1259 && only c.csv
size_limit_csv                        |disk |1  |derivplot: cannot write "c.csv": File too large |older c.csv; ulimit -f 10; "$P" --export c.csv --presses 2 |kept c.csv && only c.csv
size_limit_png                        |disk |1  |derivplot: cannot write "p.png": File too large |older p.png; ulimit -f 10; "$P" --export p.png --size 2000x1500 |kept p.png && only p.png
size_limit_svg_on_tmpfs               |tmpfs|1  |derivplot: cannot write "s.svg": File too large |older s.svg; ulimit -f 10; "$P" --export s.svg |kept s.svg && only s.svg
size_limit_pdf_named_temporary        |fuse |1  |derivplot: cannot write "d.pdf": File too large |older d.pdf; ulimit -f 10; "$P" --export d.pdf --presses 20 |kept d.pdf && only d.pdf
memory_pdf_as_reported                |limit|1  |derivplot: cannot write "g.pdf": not enough memory |older g.pdf; ulimit -v 120000; "$P" --export g.pdf --presses 1000 --size 8192x8192 |kept g.pdf && only g.pdf
memory_sweep_png                      |limit|0  | |older g.png; memory_sweep g.png --presses 1000 --size 8192x8192 |only g.png
memory_sweep_svg                      |limit|0  | |older g.svg; memory_sweep g.svg --presses 1000 --size 8192x8192 |only g.svg
memory_sweep_pdf                      |limit|0  | |older g.pdf; memory_sweep g.pdf --presses 1000 --size 8192x8192 |only g.pdf
memory_sweep_csv                      |limit|0  | |older g.csv; memory_sweep g.csv --presses 1000 |only g.csv
scale_factor_48                       |disk |0  | |QT_SCALE_FACTOR=48 "$P" --export s.png |same s.png plain.png
scale_factor_100                      |disk |0  | |QT_SCALE_FACTOR=100 "$P" --export s.png |same s.png plain.png
scale_factor_1_5                      |disk |0  | |QT_SCALE_FACTOR=1.5 "$P" --export s.png |same s.png plain.png
scale_factor_0                        |disk |0  | |QT_SCALE_FACTOR=0 "$P" --export s.png |same s.png plain.png
scale_factor_nan                      |disk |0  | |QT_SCALE_FACTOR=nan "$P" --export s.png |same s.png plain.png
scale_factor_inf                      |disk |0  | |QT_SCALE_FACTOR=inf "$P" --export s.svg |same s.svg plain.svg
scale_factor_negative                 |disk |0  | |QT_SCALE_FACTOR=-1 "$P" --export s.png |same s.png plain.png
screen_scale_factors_1000             |disk |0  | |QT_SCREEN_SCALE_FACTORS=1000 timeout 10 "$P" --export s.png |same s.png plain.png
font_dpi_1                            |disk |0  | |QT_FONT_DPI=1 "$P" --export f.png |same f.png plain.png
font_dpi_2                            |disk |0  | |QT_FONT_DPI=2 "$P" --export f.svg |same f.svg plain.svg
font_dpi_72                           |disk |0  | |QT_FONT_DPI=72 "$P" --export f.pdf |valid f.pdf && pagesize f.pdf
window_scale_factor_negative          |disk |1  |derivplot: QT_SCALE_FACTOR="-2" is not a positive finite number |QT_SCALE_FACTOR=-2 timeout 20 "$P" |only
window_font_dpi_absurd                |disk |1  |derivplot: QT_FONT_DPI="100000" is more than 960 dots per inch |QT_FONT_DPI=100000 timeout 20 "$P" |only
no_font_png                           |disk |1  |derivplot: cannot write "f.png": no font found |older f.png; FONTCONFIG_FILE=$nofont/fonts.conf "$P" --export f.png |kept f.png && only f.png
no_font_svg                           |disk |1  |derivplot: cannot write "f.svg": no font found |FONTCONFIG_FILE=$nofont/fonts.conf "$P" --export f.svg |only
no_font_pdf                           |disk |1  |derivplot: cannot write "f.pdf": no font found |FONTCONFIG_FILE=$nofont/fonts.conf "$P" --export f.pdf |only
no_font_csv_needs_none                |disk |0  | |FONTCONFIG_FILE=$nofont/fonts.conf "$P" --export f.csv |valid f.csv
keeps_attributes_and_access_list      |disk |0  | |older a.csv; tag a.csv; "$P" --export a.csv --presses 2 |tagged a.csv && lines a.csv 1259 && only a.csv
keeps_owner_then_setuid_mode          |root |0  | |older u.csv; tag u.csv; chown 65534:65534 u.csv; chmod 4755 u.csv; remember u.csv; "$P" --export u.csv --presses 2 |owner u.csv 65534:65534 4755 && tagged u.csv && lines u.csv 1259
keeps_owner_then_setgid_mode          |root |0  | |older g.csv; chown 65534:65534 g.csv; chmod 2755 g.csv; "$P" --export g.csv --presses 2 |owner g.csv 65534:65534 2755
another_users_file_becomes_the_writers|root |0  | |older o.csv; chown 1:1 o.csv; chmod 4666 o.csv; chmod 777 .; setpriv --reuid=65534 --regid=65534 --clear-groups "$P" --export o.csv --presses 2 |owner o.csv 65534:65534 666 && lines o.csv 1259
hard_link_keeps_the_older_contents    |disk |0  | |older h.csv; ln h.csv other.csv; "$P" --export h.csv --presses 2 |kept other.csv && lines h.csv 1259
ROWS
)

# Another user reaches the rows' folders.
chmod 755 "$E2E_TMP" "$rows"
passed=0
skipped=0
while IFS='|' read -r name where expected message command check; do
    name=${name%% *} where=${where%% *} expected=${expected%% *} message=${message% }
    case $where in
    disk) base=$rows ;;
    tmpfs) base=$where_tmpfs ;;
    fuse) base=$where_fuse ;;
    root) base=$([ $root = no ] || echo "$rows") ;;
    limit) base=$([ $sanitized = yes ] || echo "$rows") ;;
    esac
    if [ -z "$base" ]; then
        case $where in
        limit) why="the program is built with AddressSanitizer" ;;
        fuse) why="root is needed, with /dev/fuse and bindfs" ;;
        *) why="root is needed" ;;
        esac
        echo "skipped $name: no $where here ($why)"
        skipped=$((skipped + 1))
        continue
    fi
    D=$base/$name
    mkdir "$D"
    : >"$E2E_TMP/older.sums"
    status=0
    (cd "$D" && set -o pipefail && eval "$command") >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" </dev/null || status=$?
    [ "$status" -eq "$expected" ] || fail "$name: exit status $status, expected $expected (stderr: $(head -c 300 "$E2E_TMP/stderr"))"
    if [ -z "$message" ]; then
        [ ! -s "$E2E_TMP/stderr" ] || fail "$name: stderr: $(head -c 300 "$E2E_TMP/stderr")"
    else
        [ "$(cat "$E2E_TMP/stderr")" = "$message" ] || fail "$name: stderr: '$(cat "$E2E_TMP/stderr")', expected '$message'"
    fi
    result=$(cd "$D" && eval "$check" 2>&1) || fail "$name: $result"
    passed=$((passed + 1))
done <<<"$table"
echo "the table: $passed rows passed, $skipped skipped"

echo "command-line writes test passed"
