// The simulated-logger program run as a person runs it, for the tests that read a memory
// out of it through a real serial port: started on a memory file, it prints the path of
// its terminal.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "devices/LoggerIO.h"
#include "devices/Transfer.h"
#include "platform/DevicePaths.h"
#include "tests/support/TempDir.h"

namespace pallix::test {

// A program with its standard output on a pipe; ended and reaped when done with.
class Running {
  public:
    explicit Running(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = ::fdopen(fds[0], "r");
    }
    ~Running() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status_, 0);
        }
        if (out_) std::fclose(out_);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    std::string FirstLine() {
        char line[256] = {};
        if (!out_ || !std::fgets(line, sizeof line, out_)) return {};
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

  private:
    pid_t pid_ = -1;
    int status_ = 0;
    std::FILE* out_ = nullptr;
};

// Writes bytes to the file name in dir: its path.
inline std::string WriteFile(const TempDir& dir, const std::string& name,
                             const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Serves memory from the program started with options, points port 1 at its terminal and
// has read talk to it through link; the port is released and the path forgotten after.
// What read returns, or -1 when the program printed no terminal.
inline int ReadOutServed(
    LoggerIO& link, const std::vector<std::string>& options,
    const std::vector<std::uint8_t>& memory,
    const std::function<int(LoggerIO&)>& read = [](LoggerIO& l) { return ReadOutLink(l); }) {
    TempDir dir;
    std::vector<std::string> args{PALLIX_SIMLOGGER};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(WriteFile(dir, "logger.dtf", memory));
    Running sim(args);
    const std::string path = sim.FirstLine();
    if (path.empty()) {
        ADD_FAILURE() << "the program printed no terminal";
        return -1;
    }
    platform::SetDevicePaths({{1, path}});
    link.SetPort(1);
    const int code = read(link);
    link.ReleasePort();
    platform::SetDevicePaths({});
    return code;
}

}  // namespace pallix::test
