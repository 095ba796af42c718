// An Xvfb of a test's or a benchmark's own, on a display number the server picks
// (-displayfd), with a black root window.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct XvfbProcess {
    pid_t pid = -1;
    std::string name; // ":N", empty when the server did not start

    // Starts "Xvfb -screen 0 SCREEN" (for example "1920x1080x24"); false without Xvfb.
    bool start(const char* screen) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1), dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-br", "-nolisten", "tcp",
                   "-screen", "0", screen, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        for (char c; poll(&p, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n';)
            number += c;
        close(fds[0]);
        if (!number.empty()) name = ":" + number;
        return !name.empty();
    }

    void stop() {
        if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
        pid = -1;
    }

    ~XvfbProcess() { stop(); }
};
