// SPDX-License-Identifier: MIT
// The program's Qt widgets as the tests and benchmarks reach them: found by their names in the
// form definition, and their paints recorded. Nothing here drives the program.
#pragma once

#include <QApplication>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace qtwidgets {

// The object of that name among the children of the top-level widgets; null where none is.
template <class Object> Object* Named(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = top->findChild<Object*>(QString::fromUtf8(name))) {
            return found;
        }
    }
    return nullptr;
}

// Every paint that reaches a widget while it lives: where it painted, by the widget's name ("" for
// the widgets the form definition does not name, such as a text box's viewport).
class PaintRecorder : public QObject {
public:
    PaintRecorder();
    ~PaintRecorder() override;
    PaintRecorder(const PaintRecorder&) = delete;
    PaintRecorder& operator=(const PaintRecorder&) = delete;

    const std::map<std::string, std::vector<QRect>>& Areas() const { return areas_; }
    // How many paints there were in all.
    long Count() const;
    void Clear() { areas_.clear(); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    std::map<std::string, std::vector<QRect>> areas_;
};

} // namespace qtwidgets
