# Shared by the sandbox server scripts.

# A loopback port nobody listens on, below the kernel's range of ephemeral
# ports, so that the many client connections of a test run never hold it.
free_port() {
  local port low=10000 high
  high=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
  [ "$high" -gt $((low + 1000)) ] || { low=20000; high=32768; }
  for _ in $(seq 1 200); do
    port=$(( low + RANDOM % (high - low) ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"; return 0
    fi
  done
  echo "no free port" >&2; return 1
}
