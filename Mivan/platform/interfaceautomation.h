#pragma once

#include "platform/accessibility.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace mivel {

// What an element says about itself, in the order the interface tools read it for a label.
// Each is none when the element has no such text (or it is empty).
struct ElementTexts {
    std::optional<QString> title;       // its name
    std::optional<QString> description; // its description (a tool tip, as toolkits fill it)
    std::optional<QString> value;       // a field's text, a slider's number, a check box's 0 or 1
    std::optional<QString> placeholder; // the grey hint of an empty field
    std::optional<QString> help;        // longer help text
    bool operator==(const ElementTexts &) const = default;
};

// Reading and working other applications' interfaces through their accessibility trees. Roles
// come back in the form the interface tools speak: "AX" and the role's name in camel case
// ("AXButton", "AXTextField", "AXStaticText", "AXMenu", "AXMenuBar"). Every call may answer
// none, empty or false: when the session has no accessibility bus, the application doesn't take
// part, the element went away, or the application is too slow to answer in time.
class InterfaceAutomation
{
public:
    virtual ~InterfaceAutomation() = default;

    // Whether the session offers an accessibility bus (checked again at every call).
    [[nodiscard]] virtual QCoro::Task<bool> available() = 0;
    // The answer of the last check, without asking; none before the first one finished.
    [[nodiscard]] virtual std::optional<bool> lastKnownAvailable() const = 0;

    // The window of the application with this process id that has the keyboard focus, else its
    // first window on screen.
    [[nodiscard]] virtual QCoro::Task<std::optional<AccessibleRef>> focusedWindow(qint32 pid) = 0;
    // The menu bar of that window.
    [[nodiscard]] virtual QCoro::Task<std::optional<AccessibleRef>> menuBar(qint32 pid) = 0;

    // The element's role ("AXButton"); empty when unreadable.
    [[nodiscard]] virtual QCoro::Task<QString> role(AccessibleRef element) = 0;
    [[nodiscard]] virtual QCoro::Task<ElementTexts> texts(AccessibleRef element) = 0;
    // Just the name, as a menu shows it.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> title(AccessibleRef element) = 0;
    [[nodiscard]] virtual QCoro::Task<QList<AccessibleRef>> children(AccessibleRef element) = 0;

    // Performs the element's press (click) action; false when it has none or it was refused.
    [[nodiscard]] virtual QCoro::Task<bool> press(AccessibleRef element) = 0;
    // Gives the element the keyboard focus.
    [[nodiscard]] virtual QCoro::Task<bool> focus(AccessibleRef element) = 0;
    // Replaces an editable element's whole text.
    [[nodiscard]] virtual QCoro::Task<bool> setText(AccessibleRef element, QString text) = 0;
    // Where the element lies on the screen, in screen pixels; none when it isn't shown.
    [[nodiscard]] virtual QCoro::Task<std::optional<QRect>> screenRect(AccessibleRef element) = 0;
};

} // namespace mivel
