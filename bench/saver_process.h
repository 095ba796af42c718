// The saver as a process of its own, for the benchmarks that measure a running saver (hosted
// on X, under a Wayland compositor): started with standard error in a file, its first frame
// awaited, its processor time read from /proc.
#pragma once

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace saverprocess {

using Clock = std::chrono::steady_clock;

// User + system time of process PID so far, in seconds.
inline double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) ticks += std::atof(field.c_str());
        if (i == 15) {
            ticks += std::atof(field.c_str());
            break;
        }
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Starts PROGRAM with ARGS (after its name) and exactly the environment ENV, its standard
// error in the file ERR (emptied first). Returns the child's pid.
inline pid_t startSaver(const std::string& program, std::vector<std::string> args,
                        std::vector<std::string> env, const std::string& err) {
    std::ofstream(err, std::ios::trunc).close(); // nothing of the run before
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int out = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
}

// Waits (at most a minute) until the saver reports its first frame in ERR; the milliseconds
// since STARTED, and the log as it was then in LOG.
inline double awaitFirstFrame(const std::string& err, Clock::time_point started,
                              std::string& log) {
    using namespace std::chrono_literals;
    while ((log = readText(err)).find("fps: first frame") == std::string::npos &&
           Clock::now() - started < 60s)
        std::this_thread::sleep_for(1ms);
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

} // namespace saverprocess
