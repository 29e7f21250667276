#!/usr/bin/env bash
# Runs private MariaDB and Firebird servers for the tests.
#   services.sh start DIR   starts both on free loopback ports, with all their data in DIR,
#                           creates the test user and database on each and writes DIR/env.sh
#                           with the connection settings (ZV_TEST_MARIADB_*, ZV_TEST_FIREBIRD_*)
#   services.sh stop DIR    stops both
# The packages' init scripts and system instances are never used.
set -euo pipefail

cmd=${1:?usage: services.sh start|stop DIR}
dir=${2:?usage: services.sh start|stop DIR}
dir=$(cd "$dir" && pwd)

TEST_USER=zvtest
TEST_PASSWORD=zvtest-pass
# An account without rights of its own: tests grant it reading to see refused writes.
READER_USER=zvreader
READER_PASSWORD=zvreader-pass
FB_SYSDBA_PASSWORD=zv-sysdba

free_port() {
  local p
  while :; do
    p=$(( (RANDOM % 30000) + 20000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"; return
    fi
  done
}

# Stops the run with the server's own log tail.
fail_with_log() {
  local what=$1 log=$2
  echo "services.sh: the $what server could not be started. Last lines of its log ($log):" >&2
  tail -n 40 "$log" >&2 2>/dev/null || true
  exit 1
}

wait_for_port() {
  local port=$1 pidfile=$2 tries=${3:-150}
  for _ in $(seq "$tries"); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
    if [ -f "$pidfile" ] && ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then return 1; fi
    sleep 0.2
  done
  return 1
}

run_user=$(id -un)

start_mariadb() {
  local m="$dir/mariadb" port
  port=$(free_port)
  mkdir -p "$m/data" "$m/tmp"
  mariadb-install-db --no-defaults --datadir="$m/data" --user="$run_user" \
    --auth-root-authentication-method=socket --skip-test-db >"$m/install.log" 2>&1 ||
    fail_with_log MariaDB "$m/install.log"
  mariadbd --no-defaults --datadir="$m/data" --tmpdir="$m/tmp" --socket="$m/mysqld.sock" \
    --pid-file="$m/mysqld.pid" --port="$port" --bind-address=127.0.0.1 --user="$run_user" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --log-error="$m/error.log" --innodb-buffer-pool-size=64M --skip-name-resolve \
    >"$m/stdout.log" 2>&1 &
  echo $! >"$m/mysqld.pid.launch"
  wait_for_port "$port" "$m/mysqld.pid.launch" || fail_with_log MariaDB "$m/error.log"
  mariadb --no-defaults -S "$m/mysqld.sock" -u root <<SQL || fail_with_log MariaDB "$m/error.log"
CREATE DATABASE IF NOT EXISTS zvtest CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE USER '$TEST_USER'@'127.0.0.1' IDENTIFIED BY '$TEST_PASSWORD';
CREATE USER '$TEST_USER'@'localhost' IDENTIFIED BY '$TEST_PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$TEST_USER'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$TEST_USER'@'localhost' WITH GRANT OPTION;
CREATE USER '$READER_USER'@'127.0.0.1' IDENTIFIED BY '$READER_PASSWORD';
CREATE USER '$READER_USER'@'localhost' IDENTIFIED BY '$READER_PASSWORD';
FLUSH PRIVILEGES;
SQL
  cat >>"$dir/env.sh" <<ENV
export ZV_TEST_MARIADB_HOST=127.0.0.1
export ZV_TEST_MARIADB_PORT=$port
export ZV_TEST_MARIADB_USER=$TEST_USER
export ZV_TEST_MARIADB_PASSWORD=$TEST_PASSWORD
export ZV_TEST_MARIADB_DATABASE=zvtest
export ZV_TEST_MARIADB_READER_USER=$READER_USER
export ZV_TEST_MARIADB_READER_PASSWORD=$READER_PASSWORD
ENV
}

fb_home() {
  local d
  for d in /usr/lib/x86_64-linux-gnu/firebird/3.0 /usr/lib/*/firebird/3.0; do
    [ -d "$d" ] && { echo "$d"; return; }
  done
  echo "services.sh: Firebird 3.0 is not installed" >&2
  exit 1
}

start_firebird() {
  local f="$dir/firebird" port home
  port=$(free_port)
  home=$(fb_home)
  mkdir -p "$f/root" "$f/lock" "$f/tmp" "$f/data"
  chmod 777 "$f/data"
  # A root folder of our own: the package's files, with our configuration and security database.
  local entry
  for entry in "$home"/*; do
    case "$(basename "$entry")" in
      firebird.conf|databases.conf|firebird.log) ;;
      *) ln -s "$entry" "$f/root/$(basename "$entry")" ;;
    esac
  done
  cat >"$f/root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
ServerMode = Super
UdfAccess = None
SecurityDatabase = $f/security3.fdb
CONF
  cat >"$f/root/databases.conf" <<CONF
security.db = $f/security3.fdb
{
	RemoteAccess = false
}
CONF
  cp /var/lib/firebird/3.0/system/security3.fdb "$f/security3.fdb" 2>/dev/null ||
    cp "$home"/../../../../var/lib/firebird/3.0/system/security3.fdb "$f/security3.fdb"
  chmod 666 "$f/security3.fdb"
  export FIREBIRD="$f/root" FIREBIRD_LOCK="$f/lock" FIREBIRD_TMP="$f/tmp"
  isql-fb -q -user SYSDBA "$f/security3.fdb" >"$f/init.log" 2>&1 <<SQL || fail_with_log Firebird "$f/init.log"
CREATE OR ALTER USER SYSDBA PASSWORD '$FB_SYSDBA_PASSWORD' USING PLUGIN Srp;
CREATE OR ALTER USER $TEST_USER PASSWORD '$TEST_PASSWORD' USING PLUGIN Srp;
GRANT CREATE DATABASE TO USER $TEST_USER;
CREATE OR ALTER USER $READER_USER PASSWORD '$READER_PASSWORD' USING PLUGIN Srp;
COMMIT;
SQL
  /usr/sbin/firebird >"$f/server.log" 2>&1 &
  echo $! >"$f/firebird.pid"
  wait_for_port "$port" "$f/firebird.pid" || { cat "$f/root/firebird.log" >>"$f/server.log" 2>/dev/null; fail_with_log Firebird "$f/server.log"; }
  local db="$f/data/zvtest.fdb"
  isql-fb -q >"$f/create.log" 2>&1 <<SQL || { cat "$f/root/firebird.log" >>"$f/create.log" 2>/dev/null; fail_with_log Firebird "$f/create.log"; }
CREATE DATABASE '127.0.0.1/$port:$db' USER '$TEST_USER' PASSWORD '$TEST_PASSWORD'
  DEFAULT CHARACTER SET UTF8;
COMMIT;
SQL
  cat >>"$dir/env.sh" <<ENV
export ZV_TEST_FIREBIRD_HOST=127.0.0.1
export ZV_TEST_FIREBIRD_PORT=$port
export ZV_TEST_FIREBIRD_USER=$TEST_USER
export ZV_TEST_FIREBIRD_PASSWORD=$TEST_PASSWORD
export ZV_TEST_FIREBIRD_DATABASE=$db
export ZV_TEST_FIREBIRD_DATADIR=$f/data
export ZV_TEST_FIREBIRD_READER_USER=$READER_USER
export ZV_TEST_FIREBIRD_READER_PASSWORD=$READER_PASSWORD
ENV
}

stop_pid_file() {
  local pidfile=$1
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.2; done
  kill -9 "$pid" 2>/dev/null || true
}

case "$cmd" in
  start)
    : >"$dir/env.sh"
    trap 'stop_pid_file "$dir/mariadb/mysqld.pid.launch"; stop_pid_file "$dir/firebird/firebird.pid"' ERR
    start_mariadb
    start_firebird
    trap - ERR
    ;;
  stop)
    stop_pid_file "$dir/mariadb/mysqld.pid.launch"
    stop_pid_file "$dir/firebird/firebird.pid"
    ;;
  *)
    echo "usage: services.sh start|stop DIR" >&2
    exit 2
    ;;
esac
