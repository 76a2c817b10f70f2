#!/usr/bin/env bash
# Sourced by the test command: when no private print server of ours answers, starts a
# private CUPS server with a PDF queue "PDF" (cups-pdf) whose PDFs land in a folder of its
# own, and exports what clients (lpstat, Qt) need to reach it:
#   CUPS_SERVER           the server's socket
#   VELANTORIS_PDF_DIR    where the PDF queue writes its files
# Lines in VELANTORIS_CUPSD_CONF_EXTRA and VELANTORIS_CUPS_FILES_CONF_EXTRA go at the end of
# the server's cupsd.conf and cups-files.conf (a test's own policies, for instance).
# velantoris_stop_print_server stops only a server started here. The cups-pdf backend runs
# only under a cupsd started as root; for anybody else the tests that print through the
# server say so and skip.
velantoris_started_cups=""

velantoris_start_print_server() {
  if [ -n "${CUPS_SERVER:-}" ] && [ -n "${VELANTORIS_PDF_DIR:-}" ] \
     && lpstat -r 2>/dev/null | grep -q "scheduler is running" \
     && lpstat -p PDF >/dev/null 2>&1; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ] || ! command -v cupsd >/dev/null || ! command -v unshare >/dev/null; then
    echo "No private print server: it needs root, cupsd and unshare." >&2
    return 0
  fi
  local dir
  dir=$(mktemp -d /tmp/velantoris-cups.XXXXXX)
  chmod 755 "$dir"
  mkdir -p "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/conf/ppd" "$dir/pdf"
  chmod 1777 "$dir/spool/tmp" "$dir/pdf"
  # The server's own configuration (nothing of the system's): everything under $dir, a
  # Unix socket, no browsing.
  cat >"$dir/conf/cups-files.conf" <<EOF
User lp
Group lp
SystemGroup root
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
${VELANTORIS_CUPS_FILES_CONF_EXTRA:-}
EOF
  cat >"$dir/conf/cupsd.conf" <<EOF
Listen $dir/cups.sock
Browsing No
WebInterface No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
${VELANTORIS_CUPSD_CONF_EXTRA:-}
EOF
  # cups-pdf reads a configuration path compiled in: the server runs in a mount namespace
  # of its own where a private copy, writing into $dir/pdf, lies over it. Where no mount
  # namespace can be made, the queue's URI names a configuration of its own beside the
  # system's (/etc/cups/cups-pdf-NAME.conf), removed when the server stops.
  cat >"$dir/cups-pdf.conf" <<EOF
Out $dir/pdf
AnonDirName $dir/pdf
Label 0
Grp root
DecodeHexStrings 1
EOF
  if ! cupsd -t -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >/dev/null 2>&1; then
    echo "The private print server's configuration is refused." >&2
    rm -rf "$dir"
    return 0
  fi
  local uri="cups-pdf:/"
  if unshare -m --propagation private true 2>/dev/null; then
    unshare -m --propagation private sh -c \
      "mount --bind '$dir/cups-pdf.conf' /etc/cups/cups-pdf.conf && exec cupsd -f -c '$dir/conf/cupsd.conf' -s '$dir/conf/cups-files.conf'" \
      >"$dir/log/cupsd.out" 2>&1 &
  else
    local name
    name="velantoris-$(basename "$dir" | tr -cd 'A-Za-z0-9')"
    cp "$dir/cups-pdf.conf" "/etc/cups/cups-pdf-$name.conf"
    echo "/etc/cups/cups-pdf-$name.conf" >"$dir/own-conf"
    uri="cups-pdf:/$name"
    cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  fi
  echo $! >"$dir/cupsd.pid"
  export CUPS_SERVER="$dir/cups.sock"
  local ready=""
  for _ in $(seq 1 100); do
    if lpstat -r 2>/dev/null | grep -q "scheduler is running"; then ready=1; break; fi
    sleep 0.05
  done
  if [ -z "$ready" ] || ! lpadmin -p PDF -E -v "$uri" -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd \
         -o pdftops-renderer-default=pdftocairo -o PageSize=A4 >/dev/null 2>&1 \
     || ! lpadmin -d PDF >/dev/null 2>&1; then
    echo "Could not start the private print server." >&2
    velantoris_started_cups="$dir"
    velantoris_stop_print_server
    unset CUPS_SERVER
    return 0
  fi
  export VELANTORIS_PDF_DIR="$dir/pdf"
  velantoris_started_cups="$dir"
}

velantoris_stop_print_server() {
  [ -n "$velantoris_started_cups" ] || return 0
  local pidfile="$velantoris_started_cups/cupsd.pid"
  if [ -f "$pidfile" ]; then
    # The pid is unshare's; it became cupsd itself through exec.
    kill "$(cat "$pidfile")" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
      sleep 0.05
    done
  fi
  if [ -f "$velantoris_started_cups/own-conf" ]; then
    rm -f "$(cat "$velantoris_started_cups/own-conf")"
  fi
  rm -rf "$velantoris_started_cups"
  velantoris_started_cups=""
}
