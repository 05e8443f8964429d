// The shell's window procedure, compiled with the paint calls routed through
// the latency driver's timing wrappers.
#include "bench/paint_probe.h"
#include "shell/wndproc.cpp"
