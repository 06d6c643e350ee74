// SPDX-License-Identifier: MIT
#include "process.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace bench {
namespace {

// A process's name and the fields of its stat after the name, from the state on (field 3).
struct Stat {
    std::string name;
    std::vector<std::string> fields;
};

Stat statOf(const std::string& pid) {
    std::ifstream file("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), {});
    // The name may hold spaces and parentheses itself, so it runs from the first '(' to the last
    // ')': "7 (a) b) S 1" gives the name "a) b" and the fields "S" and "1".
    std::size_t open = text.find('(');
    std::size_t close = text.rfind(')');
    Stat stat;
    // A process that has ended leaves no text to read; the empty Stat makes callers check the
    // number of fields before indexing.
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return stat;
    }
    stat.name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 1));
    for (std::string field; fields >> field;) {
        stat.fields.push_back(field);
    }
    return stat;
}

} // namespace

double CpuSeconds(pid_t pid) {
    Stat stat = statOf(std::to_string(pid));
    // utime and stime, fields 14 and 15.
    if (stat.fields.size() < 13) {
        return 0;
    }
    // fields[0] is field 3, so field 14 sits at 14 - 3 = 11.
    unsigned long long ticks = std::stoull(stat.fields[11]) + std::stoull(stat.fields[12]);
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ThreadSeconds(pid_t pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* folder = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(folder)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
            unsigned long long running = 0;
            // A thread that ends after it was listed fails this read and adds nothing. The first
            // number is its time on a CPU.
            if (schedstat >> running) {
                total += static_cast<double>(running) / 1e9;
            }
        }
        closedir(folder);
    }
    return total;
}

pid_t ChildNamed(pid_t parent, const std::string& name) {
    pid_t found = 0;
    if (DIR* folder = opendir("/proc")) {
        while (dirent* entry = readdir(folder)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
                continue;
            }
            // The parent is field 4.
            Stat stat = statOf(entry->d_name);
            // The size check passes over processes that ended during the scan. The kernel cuts a
            // program's name here to 15 characters, so a longer one never matches.
            if (stat.name == name && stat.fields.size() > 1 &&
                std::atoi(stat.fields[1].c_str()) == parent) {
                // The scan goes on, so among several matches the last one listed wins.
                found = std::atoi(entry->d_name);
            }
        }
        closedir(folder);
    }
    return found;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    // The vector is the function's own copy, so the caller's order stays.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
