#pragma once

// What the views do with links on cards, for QML: open a list row's target (through the kit's
// LinkOpener, UiServices::links), open a recorded hit or block again (through the card opener
// the composition root set; none set: nothing is opened and the refusal says so). Only web pages, mail addresses and plain files reach the desktop;
// refusals come back as text (and are logged).
//
//   onClicked: CardActions.openRow(row.open)
//   onClicked: CardActions.openHit(hit)      // {"bundleID", "sessionID", "document", "url"}
//   onClicked: CardActions.openBlock(block)  // {"bundleID", "document", "url"}

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class CardOpener;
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
    // How cards reach the desktop: the root's one opener (the conversation area's). The caller
    // keeps ownership and unsets it before it goes.
    static void setOpener(CardOpener *opener);
    [[nodiscard]] static CardOpener *opener();

    // Opens a list row's `open` text; the refusal in words, or empty when it was handed on.
    Q_INVOKABLE QString openRow(const QString &open) const;
    // Opens a recorded hit again; the session lookup runs without holding up the view.
    Q_INVOKABLE void openHit(const QVariantMap &hit) const;
    // Opens a recorded block again; the refusal in words when nothing could be opened.
    Q_INVOKABLE QString openBlock(const QVariantMap &block) const;
};

} // namespace mivel
