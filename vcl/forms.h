// SPDX-License-Identifier: MIT
// The form and the application object. A form builds its window and all its controls from its
// definition text, hands the named controls to the fields of its class and binds its handlers;
// the application runs the message loop until the main form closes.
#pragma once

#include "controls.h"
#include "dfm.h"
#include "formdef.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// One backend's window with its controls, built from a definition.
class FormPeer {
public:
    virtual ~FormPeer() = default;
    // The component of that name, or null.
    TComponent* Find(const std::string& name) const;
    virtual void Show() = 0;

protected:
    // Keeps a component under its name in the definition.
    void Keep(const std::string& name, std::unique_ptr<TComponent> component) {
        components_.emplace(name, std::move(component));
    }
    // Lets every component go before the window they live in does.
    void ForgetComponents() { components_.clear(); }

private:
    std::map<std::string, std::unique_ptr<TComponent>> components_;
};

// A handler of the form class, by the name that definitions use for it.
struct Handler {
    std::string_view name;
    std::function<void()> call;
};

// Looks a handler up by name; the backend calls it for each event property.
class Handlers {
public:
    explicit Handlers(std::initializer_list<Handler> handlers) : handlers_(handlers) {}
    // The handler bound by that event property, or an empty function when it names none.
    std::function<void()> Bound(const EventBinding& binding) const;

private:
    std::vector<Handler> handlers_;
};

// Implemented by the backend.
std::unique_ptr<FormPeer> CreateFormPeer(const FormDesign& design, const Handlers& handlers);

// A field of the form class and the component it takes from the definition.
class Field {
public:
    template <typename Control>
    Field(std::string_view name, Control*& slot)
        : name_(name), className_(Control::ClassName), bind_([&slot](TComponent* component) {
              slot = dynamic_cast<Control*>(component);
              return slot != nullptr;
          }) {}

    std::string_view name() const { return name_; }
    std::string_view className() const { return className_; }
    // False when the component is of another class.
    bool bind(TComponent* component) const { return bind_(component); }

private:
    std::string_view name_;
    std::string_view className_;
    std::function<bool(TComponent*)> bind_;
};

} // namespace vcl

class TForm {
public:
    virtual ~TForm();
    void Show();

protected:
    TForm();
    // Builds the window from the definition (source names it in errors), gives each field its
    // component and binds the handlers, then calls OnCreate. Throws vcl::FormDefinitionError.
    void Load(std::string_view definition, std::string_view source, std::string_view formClass,
              std::initializer_list<vcl::Field> fields,
              std::initializer_list<vcl::Handler> handlers);

private:
    std::unique_ptr<vcl::FormPeer> peer_;
};

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Sets up the toolkit; with no display to show a window on, ends the program with a
    // one-line message.
    void Initialize();
    // The name the platform shows for the program.
    void SetTitle(const std::string& title);
    // Creates the main form into its global; a broken definition ends the program with a
    // message that names the line.
    template <typename Form> void CreateForm(Form*& form) {
        createForm([&form] {
            form = new Form();
            return form;
        });
    }
    // Shows the main form and dispatches events until it closes.
    void Run();

private:
    void createForm(const std::function<TForm*()>& create);
    // The backend's own: says in one line, where the user will see it, why the program could not
    // start, and lets the toolkit go before the program ends.
    void reportFailedStart(const std::string& reason);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<TForm>> forms_;
};

// The application object, made by the program's entry (or a test's) and set here.
extern TApplication* Application;
