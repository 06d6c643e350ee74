// SPDX-License-Identifier: MIT
#include "portal_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace xsession {

// Runs a bus daemon of its own on a socket in a fresh folder, then hands over to startPortal(),
// unless answers is empty: then ready() needs no more than a running daemon.
PortalBus::PortalBus(const std::string& answers, const std::vector<std::string>& environment) {
    char name[] = "/tmp/horone-portal-XXXXXX";
    folder_ = mkdtemp(name);
    address_ = "unix:path=" + folder_ + "/bus";
    // A session bus that starts nothing by itself: the system's own portal, activated by a call
    // that finds the name free, would answer in the place of the tests' one.
    const std::string config = folder_ + "/bus.conf";
    const std::string text = "<busconfig>\n<type>session</type>\n<listen>" + address_ +
                             "</listen>\n<auth>EXTERNAL</auth>\n" + R"(<policy context="default">
<allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/>
<allow own="*"/>
</policy>
</busconfig>
)";
    if (std::FILE* file = std::fopen(config.c_str(), "w")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    // With --nofork the daemon stays Program's direct child, so Running() and the kill on reset()
    // act on the bus itself.
    daemon_ = std::make_unique<Program>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork"});
    // Nobody can connect before the daemon has made its socket, so the portal must not start until
    // the path exists.
    WaitFor([this] {
        struct stat info = {};
        return stat((folder_ + "/bus").c_str(), &info) == 0;
    });
    if (answers.empty()) {
        ready_ = daemon_->Running();
        return;
    }
    environment_ = environment;
    environment_.push_back("DBUS_SESSION_BUS_ADDRESS=" + address_);
    ready_ = startPortal(answers);
}

bool PortalBus::startPortal(const std::string& answers) {
    portal_ = std::make_unique<Program>(
        std::vector<std::string>{"/usr/bin/python3", HORONE_FAKE_PORTAL, answers}, environment_);
    return WaitFor([this] { return portal_->Stderr().find("ready") != std::string::npos; },
                   std::chrono::seconds(10));
}

// The old portal is killed and reaped first; plain assignment in startPortal() would start the new
// one while the old still ran.
bool PortalBus::restart(const std::string& answers) {
    portal_.reset();
    return startPortal(answers);
}

// The portal ends before its bus, and the files go before the folder, since rmdir takes only an
// empty one.
PortalBus::~PortalBus() {
    portal_.reset();
    daemon_.reset();
    std::remove((folder_ + "/bus").c_str());
    std::remove((folder_ + "/bus.conf").c_str());
    rmdir(folder_.c_str());
}

std::string PortalBus::asked() const {
    return portal_ ? portal_->Stderr() : "";
}

// The portal's object stays, so asked() still reads what it wrote.
void PortalBus::end() {
    daemon_.reset();
}

} // namespace xsession
