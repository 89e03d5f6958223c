#pragma once

// The composer's context chip: the app the next request is about (name, and the document's
// file name or else the window's title), its icon, and the texts that follow the share switch
// (Chat.shareContext).

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class PanelContext;

class ContextChipModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the panel's context.")
    Q_PROPERTY(bool shown READ shown NOTIFY frontChanged)
    Q_PROPERTY(QString name READ name NOTIFY frontChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY frontChanged)
    Q_PROPERTY(QString iconSource READ iconSource NOTIFY frontChanged)
    Q_PROPERTY(bool on READ on WRITE setOn NOTIFY onChanged)
    Q_PROPERTY(QString help READ help NOTIFY onChanged)
    Q_PROPERTY(QString buttonSymbol READ buttonSymbol NOTIFY onChanged)
    Q_PROPERTY(QString buttonHelp READ buttonHelp NOTIFY onChanged)

public:
    static constexpr int kIconPixels = 28;

    explicit ContextChipModel(PanelContext &context);

    [[nodiscard]] bool shown() const;
    [[nodiscard]] QString name() const;
    // The document's file name when there is a document, else the window's title, else empty.
    [[nodiscard]] QString detail() const;
    // Empty when no icon was found (the chip then leaves no gap for one).
    [[nodiscard]] QString iconSource() const { return m_iconSource; }
    [[nodiscard]] bool on() const;
    void setOn(bool on);
    Q_INVOKABLE void toggle() { setOn(!on()); }
    [[nodiscard]] QString help() const;
    [[nodiscard]] QString buttonSymbol() const;
    [[nodiscard]] QString buttonHelp() const;

Q_SIGNALS:
    void frontChanged();
    void onChanged();

private:
    void readIcon();

    PanelContext &m_context;
    QString m_iconSource;
};

} // namespace mivel
