// SPDX-License-Identifier: MIT
// A session bus of a test's own with a desktop portal of the tests' own on it (fake_portal.py),
// which answers the program's screen-sharing calls the way a case names: badly, or with streams
// that the test produces itself. Gone, bus and portal, with the object.
#pragma once

#include "xsession.h"

#include <memory>
#include <string>
#include <vector>

namespace xsession {

class PortalBus {
public:
    // answers: the fake portal's case, "" for a bus without a portal; environment: more for the
    // portal (its streams).
    explicit PortalBus(const std::string& answers,
                       const std::vector<std::string>& environment = {});
    ~PortalBus();
    PortalBus(const PortalBus&) = delete;
    PortalBus& operator=(const PortalBus&) = delete;

    bool ready() const { return ready_; }
    const std::string& address() const { return address_; }
    // What the portal was asked, a method's name a line, after its "ready".
    std::string asked() const;
    // Another portal takes the place of the one before, as when the bus starts the desktop's
    // portal again after it died; true once it is ready.
    bool restart(const std::string& answers);
    // The bus goes away as when the session's bus daemon dies.
    void end();

private:
    bool startPortal(const std::string& answers);

    std::string folder_;
    std::string address_;
    std::unique_ptr<Program> daemon_;
    std::unique_ptr<Program> portal_;
    std::vector<std::string> environment_;
    bool ready_ = false;
};

} // namespace xsession
