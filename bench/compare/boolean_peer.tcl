# The peer side of bench_boolean's BM_BoxMinusCylinder and BM_BoxUnionCylinder
# through the peer kernel's command interpreter, for machines where its
# development headers are incomplete and compare_boolean_peer cannot be built:
#   occt-draw -b -f bench/compare/boolean_peer.tcl
# (the interpreter may need a directory of unversioned library links on
# LD_LIBRARY_PATH). Prints the median time of each boolean alone over 40 runs,
# operands built anew each time, and the shapes of the results (7 and 8 faces,
# as ours).
pload MODELING
set n 40
set tc {}
set tf {}
for {set i 0} {$i < $n} {incr i} {
  box b -1 -1 -1 2 2 2
  pcylinder c 0.5 4
  ttranslate c 0 0 -2
  set s [clock microseconds]
  bcut r b c
  lappend tc [expr [clock microseconds] - $s]
  box b2 -1 -1 -1 2 2 2
  pcylinder c2 0.5 2
  set s [clock microseconds]
  bfuse r2 b2 c2
  lappend tf [expr [clock microseconds] - $s]
}
puts "box minus cylinder [lindex [lsort -integer $tc] [expr $n/2]] us"
puts "box union cylinder [lindex [lsort -integer $tf] [expr $n/2]] us"
puts [nbshapes r]
puts [nbshapes r2]
exit
