#pragma once

// The progress and result of reading one dropped file, as the life page's reading card shows it.
// A plain value: each reading keeps its own and writes it whole into the life model.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <optional>

namespace mivel {

struct DropReading {
    // One row the card reveals: a payment, or one detail of a document.
    struct Found {
        QString id;
        QString name;
        QString value;
        QString tint; // "#RRGGBB"
        bool alert = false;
        std::optional<QString> change;
        std::optional<bool> better;
        bool operator==(const Found &) const = default;
    };

    QUuid id = QUuid::createUuid();
    QString name;    // the file's name
    QString path;    // the file's path (the card's preview reads it)
    QDateTime started;
    QString doing;   // "Reading your statement", "Reading your receipt"
    QString noun = QStringLiteral("results"); // "payment", "payments"
    std::optional<QList<Found>> found;
    std::optional<QString> summary;
    std::optional<QDateTime> foundAt;
    std::optional<QString> failed;

    bool operator==(const DropReading &) const = default;

    // {"id", "name", "path", "started", "doing", "noun", "found": [{"id", "name", "value",
    // "tint", "alert", "change", "better"}] or absent, "summary", "foundAt", "failed"}; absent
    // optionals are left out.
    [[nodiscard]] QVariantMap toVariant() const;
};

} // namespace mivel
