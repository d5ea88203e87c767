# Sourced by the timing scripts. Reads a `/usr/bin/time -v` log and prints
# "wall_seconds cpu_seconds peak_rss_kb"; CPU is user + system.
time_log_fields() {
    awk -F': ' '
        /Elapsed \(wall clock\)/ { n = split($2, p, ":"); wall = (n == 3) ? p[1] * 3600 + p[2] * 60 + p[3] : p[1] * 60 + p[2] }
        /User time/ { user = $2 } /System time/ { sys = $2 } /Maximum resident/ { rss = $2 }
        END { printf "%.2f %.2f %d\n", wall, user + sys, rss }' "$1"
}
