// What startup_probe.exe and the driver that reads its report agree on.
#pragma once

constexpr int kStartupReportSize = 512;
// WinMain's result, distinct from every code the start-up itself could end with.
constexpr int kStartupProbeExit = 37;
constexpr int kStartupProbeFailed = 38;
