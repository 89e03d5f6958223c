#pragma once

// What the views do with links on cards, for QML: open a list row's target (through the kit's
// LinkOpener, UiServices::links), open a memory hit or a timeline block again (through
// CardOpener::shared()). Only web pages, mail addresses and plain files reach the desktop;
// refusals come back as text (and are logged).
//
//   onClicked: CardActions.openRow(row.open)
//   onClicked: CardActions.openHit(hit)      // {"bundleID", "sessionID", "document", "url"}

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class SessionSource;

class CardActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CardActions(QObject *parent = nullptr);

    // Where memory hits find their recorded sessions; the composition root sets the memory
    // store's adapter (none: hits skip the session step). The caller keeps ownership.
    static void setSessionSource(SessionSource *sessions);
    [[nodiscard]] static SessionSource *sessionSource();

    // Opens a list row's `open` text; the refusal in words, or empty when it was handed on.
    Q_INVOKABLE QString openRow(const QString &open) const;
    // Opens a memory hit again; the session lookup runs without holding up the view.
    Q_INVOKABLE void openHit(const QVariantMap &hit) const;
    // Opens a timeline block again; the refusal in words when nothing could be opened.
    Q_INVOKABLE QString openBlock(const QVariantMap &block) const;
};

} // namespace mivel
