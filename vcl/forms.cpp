// SPDX-License-Identifier: MIT
// The backend-free part of forms and of the application: reading the definition and checking it
// against the form class before any window is made, the components by name, and a start that
// fails.
#include "forms.h"

#include "dfm.h"

#include <cstdlib>

// Load turns a definition into a design, checks each event name and each field against it, and
// only then lets the backend build a peer, so a mismatch throws before a window exists. After that
// the fields get their components and OnCreate runs. createForm wraps this for the application: it
// takes ownership of the finished form, or clears up and ends the program when the definition is
// refused.
TApplication* Application = nullptr;

namespace vcl {

TComponent* FormPeer::Find(const std::string& name) const {
    auto found = components_.find(name);
    return found == components_.end() ? nullptr : found->second.get();
}

std::function<void()> Handlers::Bound(const EventBinding& binding) const {
    for (const Handler& handler : handlers_) {
        if (handler.name == binding.handler) {
            return handler.call;
        }
    }
    return {};
}

} // namespace vcl

namespace {

// Every event property must name a handler of the form class.
void checkEvent(const vcl::EventBinding& binding, const vcl::Handlers& handlers,
                std::string_view source, std::string_view formClass) {
    // An empty handler name means the event is unused and passes; only a name that the table lacks
    // is an error.
    if (!binding.handler.empty() && !handlers.Bound(binding)) {
        throw vcl::FormDefinitionError(
            source, binding.line, std::string(formClass) + " has no handler " + binding.handler);
    }
}

} // namespace

TForm::TForm() = default;
TForm::~TForm() = default;

void TForm::Show() {
    // peer_ is null until Load has built it, so Load must have succeeded before this call.
    peer_->Show();
}

void TForm::Load(std::string_view definition, std::string_view source, std::string_view formClass,
                 std::initializer_list<vcl::Field> fields,
                 std::initializer_list<vcl::Handler> handlers) {
    vcl::FormDesign design = vcl::ReadFormDefinition(definition, source, formClass);
    vcl::Handlers table(handlers);
    checkEvent(design.onCreate, table, source, formClass);
    for (const vcl::ComponentDesign& component : design.components) {
        checkEvent(component.onClick, table, source, formClass);
        checkEvent(component.onTimer, table, source, formClass);
    }
    for (const vcl::Field& field : fields) {
        const vcl::ComponentDesign* found = nullptr;
        for (const vcl::ComponentDesign& component : design.components) {
            if (component.name == field.name()) {
                found = &component;
            }
        }
        if (found == nullptr) {
            throw vcl::FormDefinitionError(
                source, design.line,
                std::string(formClass) + " needs " + std::string(field.name()) + " (" +
                    std::string(field.className()) + "), which the definition lacks");
        }
        // The class names must match exactly, which is why the result of bind can be ignored
        // below.
        if (vcl::ClassName(found->kind) != field.className()) {
            throw vcl::FormDefinitionError(source, found->line,
                                           found->name + " is a " + vcl::ClassName(found->kind) +
                                               ", but " + std::string(formClass) + " needs a " +
                                               std::string(field.className()));
        }
    }
    peer_ = vcl::CreateFormPeer(design, table);
    for (const vcl::Field& field : fields) {
        field.bind(peer_->Find(std::string(field.name())));
    }
    // OnCreate comes last because its handler may already use the fields bound above.
    if (auto onCreate = table.Bound(design.onCreate)) {
        onCreate();
    }
}

void TApplication::createForm(const std::function<TForm*()>& create) {
    try {
        // A form whose constructor throws never reaches forms_, and the caller's pointer stays as
        // it was.
        forms_.emplace_back(create());
    } catch (const vcl::FormDefinitionError& error) {
        // std::exit does not unwind this stack, so forms are released by hand, and before
        // reportFailedStart lets go of the toolkit that their widgets need.
        forms_.clear();
        reportFailedStart(error.what());
        std::exit(1);
    }
}
