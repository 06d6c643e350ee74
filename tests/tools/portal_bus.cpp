// SPDX-License-Identifier: MIT
#include "portal_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace xsession {

PortalBus::PortalBus(const std::string& answers, const std::vector<std::string>& environment) {
    char name[] = "/tmp/horone-portal-XXXXXX";
    folder_ = mkdtemp(name);
    address_ = "unix:path=" + folder_ + "/bus";
    daemon_ = std::make_unique<Program>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=" + address_});
    WaitFor([this] {
        struct stat info {};
        return stat((folder_ + "/bus").c_str(), &info) == 0;
    });
    if (answers.empty()) {
        ready_ = daemon_->Running();
        return;
    }
    std::vector<std::string> portalEnvironment = environment;
    portalEnvironment.push_back("DBUS_SESSION_BUS_ADDRESS=" + address_);
    portal_ = std::make_unique<Program>(
        std::vector<std::string>{"/usr/bin/python3", HORONE_FAKE_PORTAL, answers},
        portalEnvironment);
    ready_ = WaitFor([this] { return portal_->Stderr().find("ready") != std::string::npos; },
                     std::chrono::seconds(10));
}

PortalBus::~PortalBus() {
    portal_.reset();
    daemon_.reset();
    std::remove((folder_ + "/bus").c_str());
    rmdir(folder_.c_str());
}

std::string PortalBus::asked() const {
    return portal_ ? portal_->Stderr() : "";
}

void PortalBus::end() {
    daemon_.reset();
}

} // namespace xsession
