// The share of processor time the virtual machine's host gave to others while a benchmark
// program ran ("steal" in /proc/stat), printed at its end: on a shared host, timings taken while
// it is high are slower by about as much, and thread speed-ups far more.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

struct HostSteal {
    long long busy = 0, steal = 0;

    // Reads the totals of every processor so far; false where /proc/stat has none.
    bool read() {
        std::ifstream in("/proc/stat");
        std::string cpu;
        long long user, nice, system, idle, iowait, irq, softirq;
        if (!(in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal) ||
            cpu != "cpu")
            return false;
        busy = user + nice + system + irq + softirq;
        return true;
    }
};

// Taken when the program starts; report() prints the share since then.
class StealMeter {
  public:
    StealMeter() { ok = start.read(); }
    void report() const {
        HostSteal now;
        if (!ok || !now.read()) return;
        const long long busy = now.busy - start.busy, steal = now.steal - start.steal;
        if (busy + steal <= 0) return;
        std::printf("host steal while measuring: %.0f %% of the processor time this machine asked "
                    "for (figures are unreliable when it is more than a few per cent)\n",
                    100.0 * double(steal) / double(busy + steal));
    }

  private:
    HostSteal start;
    bool ok = false;
};
