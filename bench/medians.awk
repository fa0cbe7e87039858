# The medians of a benchmark's rounds, and each run's ratio to xmatrix's on
# the same screen beside the goal for it. Reads "label name value" lines,
# one a round, the label <kind>:<program>@<size> (xmatrix's xmatrix@<size>);
# the ratio compares the "total" lines. goal_list holds <kind>@<size>=<most>
# words; a run without a goal gets its ratio printed alone.
#   awk -v goal_list="..." -f bench/medians.awk results
function median(list,    v, count, i, j, t) {
    count = split(list, v, " ")
    for (i = 2; i <= count; i++)
        for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
}

{
    key = $1 SUBSEP $2
    values[key] = values[key] " " $3
    if (!(key in seen)) { seen[key] = 1; keys[++n] = key }
}

END {
    split(goal_list, goal_words, /[ \n]+/)
    for (i in goal_words) if (split(goal_words[i], pair, "=") == 2) goals[pair[1]] = pair[2]
    for (i = 1; i <= n; i++) {
        split(keys[i], part, SUBSEP)
        m = median(values[keys[i]])
        if (part[2] == "total") { totals[part[1]] = m; programs[++programs_count] = part[1] }
        printf "  %-52s %-24s %8.2f   (rounds:%s)\n", part[1], part[2], m, values[keys[i]]
    }
    print ""
    for (i = 1; i <= programs_count; i++) {
        program = programs[i]
        if (program ~ /^xmatrix@/) continue
        size = substr(program, index(program, "@") + 1)
        peer = "xmatrix@" size
        if (!(totals[peer] > 0)) continue
        ratio = totals[program] / totals[peer]
        kind = substr(program, 1, index(program, ":") - 1) "@" size
        verdict = ""
        if (kind in goals)
            verdict = sprintf("   goal <= %s: %s", goals[kind], ratio <= goals[kind] + 0 ? "met" : "MISSED")
        printf "Ratio %s / %s: %.3f%s\n", program, peer, ratio, verdict
    }
}
