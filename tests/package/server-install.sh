#!/usr/bin/env bash
# The installed command server and its Debian package, as the test suite runs them:
#   server-install.sh BUILD VERSION CMAKE CPACK HARDENING
# installs the server component of BUILD into a temporary prefix and checks what it put down (the
# executable, its version, the manual page against the options, the unit naming what the install holds, the
# configuration file, copyright and changelog); builds the quarvel-server package, holds its file list to
# the install's, checks its fields, conffile and maintainer scripts; unpacks it into a scratch root
# (dpkg -x), where systemd-analyze verifies the unit and rates its sandbox (the exposure printed, held under
# a threshold); runs the unpacked server with a configuration file made from the packaged one, serving and
# administering one database, under strace, and checks that every system call it made is one the unit's
# filter lets through; and checks the packaged executable's hardening as install.sh checks the game's
# (HARDENING: fortify, linked or none). The package is left in BUILD/tests-package-server/ for lintian.
# A check whose tool is missing is left out and the test ends as skipped (exit 77), naming them: a
# failure under CI=true.
set -euo pipefail

label="server install test"
# shellcheck source=tests/package/common.sh
. "$(dirname "$0")/common.sh"
# The sandbox's exposure that a change must not push the unit past (systemd-analyze's 0 to 10, in tenths).
threshold=15

rm -rf "$build/tests-package-server"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-server-install-XXXXXX")
server_pid=
traced=
cleanup() {
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2> /dev/null || true
        wait "$traced" 2> /dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

prefix=$scratch/prefix
"$cmake" --install "$build" --component server --prefix "$prefix" > "$scratch/install.log" ||
    fail "cmake --install --component server failed"
sed "s|^$prefix/||" "$build/install_manifest_server.txt" | sort > "$scratch/manifest"
for file in bin/quarvel-server share/man/man8/quarvel-server.8.gz lib/systemd/system/quarvel-server.service \
    etc/quarvel-server.conf share/doc/quarvel-server/copyright share/doc/quarvel-server/changelog.gz; do
    grep -qx "$file" "$scratch/manifest" || fail "the install has no $file"
done
server=$prefix/bin/quarvel-server
[[ "$("$server" --version)" == "quarvel-server $version" ]] || fail "--version says '$("$server" --version)'"
# Under any prefix but /usr the unit names what that install holds.
grep -qx "ExecStart=$server --config $prefix/etc/quarvel-server.conf serve" \
    "$prefix/lib/systemd/system/quarvel-server.service" || fail "the installed unit runs another command"

# Every option of --help is in the manual page, which formats without a warning.
manual=$scratch/quarvel-server.8
check_manual "$server" "$prefix/share/man/man8/quarvel-server.8.gz" "$manual"
for command in "note edit" "note remove" "account remove" "accounts prune" "backup" "restore" "pg_dump" \
    "pg_restore" "/etc/quarvel-server.conf" "DynamicUser=" "StateDirectory="; do
    grep -qF -- "$command" "$manual" || fail "the manual page does not name $command"
done
check_docs "$prefix/share/doc/quarvel-server"

# The package holds what the install put down, the configuration file in /etc, the rest under /usr.
make_package server quarvel-server 's|^\./usr/||; s|^\./etc/|etc/|'
check_fields "Package: quarvel-server" "Version: $version" "Section: net"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsqlite3-0 libpq5 libmicrohttpd12 libssl3; do
    grep -q "$library" <<< "$depends" || fail "the package does not depend on $library: $depends"
done
control=$scratch/control
dpkg-deb -e "$deb" "$control"
[[ "$(cat "$control/conffiles")" == /etc/quarvel-server.conf ]] || fail "the configuration file is no conffile"
for script in postinst prerm postrm; do
    [[ -x "$control/$script" ]] || fail "the package has no executable $script"
    sh -n "$control/$script" || fail "$script is no shell script"
done
grep -q 'deb-systemd-helper enable' "$control/postinst" && grep -q 'deb-systemd-invoke start' "$control/postinst" ||
    fail "postinst neither enables nor starts the service"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
unit=$root/usr/lib/systemd/system/quarvel-server.service
grep -qx "ExecStart=/usr/bin/quarvel-server --config /etc/quarvel-server.conf serve" "$unit" ||
    fail "the packaged unit runs another command"
for setting in DynamicUser=yes StateDirectory=quarvel-server ProtectSystem=strict ProtectHome=yes PrivateTmp=yes \
    PrivateDevices=yes NoNewPrivileges=yes CapabilityBoundingSet= SystemCallFilter=@system-service \
    "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX"; do
    grep -qx "$setting" "$unit" || fail "the unit does not set $setting"
done

# systemd-analyze reads the unit in the unpacked root, with the host's targets and slices beside it (the
# ones it is ordered after and installed into), and its manual page found there.
if have systemd-analyze; then
    for known in /usr/lib/systemd/system/*.target /usr/lib/systemd/system/*.slice; do
        [[ -e "$known" ]] && cp -n "$known" "$root/usr/lib/systemd/system/"
    done
    MANPATH=$root/usr/share/man systemd-analyze verify --root="$root" /usr/lib/systemd/system/quarvel-server.service \
        > "$scratch/verify.log" 2>&1 || fail "systemd-analyze verify refuses the unit: $(cat "$scratch/verify.log")"
    [[ ! -s "$scratch/verify.log" ]] || fail "systemd-analyze verify warns about the unit: $(cat "$scratch/verify.log")"
    status=0
    systemd-analyze security --offline=yes --root="$root" --threshold="$threshold" \
        /usr/lib/systemd/system/quarvel-server.service > "$scratch/security.log" 2>&1 || status=$?
    exposure=$(grep -o 'Overall exposure level for quarvel-server.service: [0-9.]* [A-Z]*' "$scratch/security.log" ||
        true)
    [[ -n "$exposure" ]] || fail "systemd-analyze security rated nothing: $(tail -5 "$scratch/security.log")"
    ((status == 0)) || fail "the unit's exposure is above ${threshold} tenths: $exposure"
    echo "server install test: $exposure"
fi

# The unpacked server runs with a configuration file made from the packaged one: its database and ports
# put where this test can have them, its address (and every other line) as packaged. The administration
# reads the same file and so works on the same database.
config=$scratch/quarvel-server.conf
sed -e "s|^db = .*|db = $scratch/state/server.db|" -e 's|^ports = .*|ports = 0,0|' "$root/etc/quarvel-server.conf" > "$config"
grep -qx "db = $scratch/state/server.db" "$config" && grep -qx "ports = 0,0" "$config" ||
    fail "the packaged configuration file has no db and ports lines"
host=$(sed -n 's/^host = //p' "$config")
mkdir -p "$scratch/state"
packaged=$root/usr/bin/quarvel-server
"$packaged" --config "$config" --check > /dev/null 2>&1 && fail "--check found a database before there was one"
# Under strace where there is one; as the service, not as root (SQLite hands root's new files to the
# database's owner, which the service, never root, does not do), so as nobody when the test is root. A
# sanitizer build (never packaged) is left alone: its runtime makes calls of its own, and its leak checker
# does not run under a tracer.
tracer=()
if [[ "$hardening" != none ]] && have strace; then
    tracer=(strace -f -qq -o "$scratch/calls")
    if (($(id -u) == 0)); then
        tracer+=(-u nobody)
        chmod 755 "$scratch"
        chown nobody "$scratch/state"
    fi
fi
# With the open-file limits systemd gives a service (a soft limit of 1024 under a higher hard one), so that
# the server raises its own as it does there.
(
    ulimit -S -n 1024
    exec "${tracer[@]}" "$packaged" --config "$config" serve > "$scratch/serve.out" 2> "$scratch/serve.err"
) &
traced=$!
server_pid=$traced
for ((i = 0; i < 500; i++)); do
    grep -q 'listening' "$scratch/serve.out" 2> /dev/null && break
    sleep 0.02
done
line=$(cat "$scratch/serve.out")
# The signal goes to the server itself, strace's child where it runs under strace.
if ((${#tracer[@]} > 0)); then
    server_pid=$(pgrep -P "$traced" | head -1 || true)
    [[ -n "$server_pid" ]] || fail "no server under strace: $(cat "$scratch/serve.err")"
fi
[[ "$line" =~ ^quarvel-server:\ listening\ on\ $host\ ad=([0-9]+)\ user=([0-9]+)$ ]] ||
    fail "the packaged server did not listen on the file's $host: '$line' $(cat "$scratch/serve.err")"
ad=${BASH_REMATCH[1]}
user=${BASH_REMATCH[2]}
if have curl; then
    [[ "$(curl -s --max-time 10 "http://127.0.0.1:$ad/health")" == ok ]] || fail "the packaged server's health is not ok"
    # A new account (command 1, the platform as a string) and the notes after 0, as the game sends them.
    create=$(printf '\000\000\000\001\000\013google_play' | base64)
    reply=$(curl -s --max-time 10 --data-binary "$create" "http://127.0.0.1:$user/user")
    [[ "$reply" == data=* ]] || fail "the packaged server did not make an account: '$reply'"
    notes=$(printf '\000\000\000\001\000\000\000\000' | base64)
    [[ "$(curl -s --max-time 10 --data-binary "$notes" "http://127.0.0.1:$user/note")" == data=* ]] ||
        fail "the packaged server gave no notes"
    [[ "$("$packaged" --config "$config" accounts count)" == 1 ]] ||
        fail "the administration with the same file does not see the served account"
fi
kill -TERM "$server_pid"
status=0
wait "$traced" || status=$?
server_pid=
((status == 0)) || fail "the packaged server ended with status $status: $(cat "$scratch/serve.err")"
[[ -f "$scratch/state/server.db" ]] || fail "the server did not use the file's database"
"$packaged" --config "$config" --check > /dev/null || fail "--check with the file does not find the database ready"

# Every system call the server made is one that the unit's filter allows: its SystemCallFilter= lines in
# order, an allow list and then what a ~ takes out of it, each group expanded as systemd-analyze lists it.
if [[ ${#tracer[@]} -gt 0 ]] && have systemd-analyze; then
    declare -A members
    group=
    while IFS= read -r text; do
        if [[ "$text" =~ ^(@[a-z-]+)$ ]]; then
            group=${BASH_REMATCH[1]}
            members[$group]=
        elif [[ -n "$group" && "$text" =~ ^[[:space:]]+(@?[a-z0-9_-]+)$ ]]; then
            members[$group]+=" ${BASH_REMATCH[1]}"
        elif [[ -z "$text" ]]; then
            group=
        fi
    done < <(systemd-analyze syscall-filter 2> /dev/null)
    expand() {
        local member
        for member in "$@"; do
            if [[ "$member" == @* ]]; then
                # shellcheck disable=SC2086
                expand ${members[$member]:-}
            else
                echo "$member"
            fi
        done
    }
    : > "$scratch/filter"
    while IFS= read -r value; do
        if [[ "$value" == "~"* ]]; then
            # shellcheck disable=SC2086
            expand ${value#"~"} | sort -u > "$scratch/taken"
            comm -23 "$scratch/filter" "$scratch/taken" > "$scratch/left"
            mv "$scratch/left" "$scratch/filter"
        else
            # shellcheck disable=SC2086
            { cat "$scratch/filter"; expand $value; } | sort -u > "$scratch/more"
            mv "$scratch/more" "$scratch/filter"
        fi
    done < <(sed -n 's/^SystemCallFilter=//p' "$unit")
    [[ -s "$scratch/filter" ]] || fail "the unit's filter lets no system call through"
    sed -nE 's/^[0-9]+ +([a-z0-9_]+)\(.*/\1/p' "$scratch/calls" | sort -u > "$scratch/made"
    [[ -s "$scratch/made" ]] || fail "strace saw no system call"
    outside=$(comm -23 "$scratch/made" "$scratch/filter" | tr '\n' ' ')
    [[ -z "$outside" ]] || fail "the server makes system calls the unit's filter refuses: $outside"
    echo "server install test: the $(wc -l < "$scratch/made") system calls the server made are all in the unit's filter"
fi

# Hardened as the game is.
check_hardening server "$packaged"

keep_package "$build/tests-package-server"
