// SPDX-License-Identifier: MIT
#include "form_places.h"

#include "app/unit1_dfm.h"
#include "vcl/formdef.h"

#include <stdexcept>
#include <string>

namespace places {

Place Of(const char* name) {
    // Read on the first call and kept for later ones; if reading throws, the next call tries
    // again.
    static const vcl::FormDesign design =
        vcl::ReadFormDefinition(Unit1Definition(), "Unit1.dfm", "TForm1");
    for (const vcl::ComponentDesign& component : design.components) {
        if (component.name == name) {
            return {component.left, component.top, component.width, component.height};
        }
    }
    throw std::invalid_argument(std::string("Unit1.dfm places no ") + name);
}

Point Centre(const char* name) {
    // Halves round down: a control at left 10 and 25 wide has its centre at x 22.
    const Place place = Of(name);
    return {place.centreX(), place.centreY()};
}

} // namespace places
