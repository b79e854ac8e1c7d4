// The tools run as processes by their tests.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>

namespace tooltest {

// The text quoted for the shell.
inline std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command: its exit status and what it wrote on standard output.
inline std::pair<int, std::string> Run(const std::string& command) {
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return {-1, ""};
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// Runs a generator with the output file and the arguments: its exit status and standard error.
inline std::pair<int, std::string> RunTool(const char* exe, const std::string& out, const std::string& args) {
    return Run(Quoted(exe) + " " + Quoted(out) + " " + args + " 2>&1 >/dev/null");
}

}   // namespace tooltest
