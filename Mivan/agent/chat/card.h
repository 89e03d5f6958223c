#pragma once

// The result card a tool shows beside the text it returns to the model. A tool hands its card
// to ToolContext::show; a chat turn's context turns it into a chat item, other contexts drop
// it (a mode's keeps a done card's undo id). Cards are plain values: they own their data, can be
// made on any thread and are never changed after they are shown; what changes afterwards lives
// in the chat's state objects made from them.
//
//   Card card{Card::Done{.title = "Moved 3 items to the Trash", .detail = "1.2 GB freed",
//                        .undoID = entry, .removed = urls}};
//   if (const auto *done = card.as<Card::Done>()) ...
//   switch (card.kind()) { case Card::Kind::Files: ... }
//   Card{Card::Area{"memoryHits", payload, {"brain.head.profile", title, detail}}}  // an area's

#include "agent/chat/fileitem.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <variant>

namespace mivel {

struct Card {
    // Files a tool found or is about to act on.
    struct FileList {
        QString title;
        QString subtitle;
        QList<FileItem> items; // in the order to show them; may be fewer than all that matched
        qint64 totalCount = 0; // how many files matched in all
        qint64 totalBytes = 0; // the summed size of all that matched
        bool operator==(const FileList &) const = default;
    };

    // A change that has been made.
    struct Done {
        QString title;
        QString detail;
        std::optional<QUuid> undoID; // the undo-journal entry that reverses it; absent: can't be undone
        QList<QUrl> removed;         // files the change moved to the Trash, where they were before
        bool operator==(const Done &) const = default;
    };

    // One disk volume.
    struct Storage {
        QString volume;
        qint64 total = 0;     // bytes
        qint64 available = 0; // bytes
        bool operator==(const Storage &) const = default;
    };

    // A titled list of rows of any kind.
    struct ListCard {
        struct Icon {
            struct Symbol {
                QString name; // a symbol name ("eye", "folder.fill")
                QString tint; // "#22C55E"
                bool operator==(const Symbol &) const = default;
            };
            struct App {
                QString desktopId; // desktop-file id
                bool operator==(const App &) const = default;
            };
            struct File {
                QString path;
                bool operator==(const File &) const = default;
            };
            std::variant<Symbol, App, File> value;
            bool operator==(const Icon &) const = default;
        };
        struct Row {
            QUuid id = QUuid::createUuid(); // new for every row made; keys the row in views
            QString title;
            QString subtitle; // empty for none
            QString trailing; // empty for none
            Icon icon;
            std::optional<QString> open; // what opening the row opens (cardopener.h)
            bool operator==(const Row &) const = default;
        };
        QString title;
        QString subtitle; // may be empty
        QString symbol;
        QList<Row> rows;
        bool operator==(const ListCard &) const = default;
    };

    // The agent's live checklist.
    struct Plan {
        enum class Status { Pending, Running, Done, Failed, Skipped };
        struct Step {
            QString title;
            Status status = Status::Pending;
            bool operator==(const Step &) const = default;
        };
        QString title;
        QList<Step> steps;
        bool operator==(const Plan &) const = default;
    };

    // Why the answer needs the web while web access is off.
    struct NeedsWeb {
        QString message;
        bool operator==(const NeedsWeb &) const = default;
    };

    // What a one-line row and a saved chat say of a card: a symbol name and two lines.
    struct Note {
        QString symbol; // "brain.head.profile"
        QString title;
        QString detail;
        bool operator==(const Note &) const = default;
    };

    // A card of an area above the agent (the memory's hits and timelines; the brief, meals,
    // promises, trips): its kind id ("memoryHits"), the payload the owning area encodes and
    // reads back, and its note. The agent never looks inside the payload; the area registered
    // for the kind draws it (cardkinds.h), else the note is drawn.
    struct Area {
        QString kind;
        QJsonObject payload;
        Note note;
        bool operator==(const Area &) const = default;
    };

    // The cases, in their order.
    enum class Kind { Files, Done, Storage, List, Plan, NeedsWeb, Area };

    std::variant<FileList, Done, Storage, ListCard, Plan, NeedsWeb, Area> value;

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(value.index()); }

    template<class T>
    [[nodiscard]] const T *as() const
    {
        return std::get_if<T>(&value);
    }

    // For tests and de-duplication only; list rows compare by their random ids too.
    bool operator==(const Card &) const = default;
};

// "pending", "running", "done", "failed", "skipped"
[[nodiscard]] QString planStatusName(Card::Plan::Status status);
// Exactly one of the five names (case-sensitive, no trimming); none for any other text.
[[nodiscard]] std::optional<Card::Plan::Status> planStatusFromName(const QString &name);

// The shortest decimal text of `value` that reads back to it, always with a fraction or an
// exponent ("90.0", "0.25", "1e+16"): how a double prints in ids (the memory's timeline blocks).
[[nodiscard]] QString doubleText(double value);

} // namespace mivel
