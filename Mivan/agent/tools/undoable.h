#pragma once

// An undo offer: a card that settled something with one click (ticked off a reminder, marked a
// bill paid, closed a loose end...) wraps the way back in one, and shows it in an undo bar.

#include <QString>
#include <QUuid>

#include <expected>
#include <functional>

namespace mivel {

struct Undoable {
    QUuid id = QUuid::createUuid();
    QString title; // what was done, shown in the bar
    // Performs the undo; the error says, in the user's words, why nothing was put back. The
    // closure holds copies of what it needs, so it stays valid after the card is gone.
    std::function<std::expected<void, QString>()> run;

    // Two offers are the same offer exactly when their ids are equal.
    bool operator==(const Undoable &other) const { return id == other.id; }
};

} // namespace mivel
