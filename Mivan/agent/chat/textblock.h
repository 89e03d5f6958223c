#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

namespace mivel {

// A run of answer text that grows while the engine streams it.
class TextBlock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit TextBlock(QString text = {});

    [[nodiscard]] const QString &text() const { return m_text; }
    // Stores without notifying when the text is the same.
    void setText(const QString &text);
    // Appends one streamed piece: amortised work in the piece's length, never the whole text's.
    void append(QStringView piece);

Q_SIGNALS:
    void textChanged();
    // The piece just appended, for views that render text incrementally.
    void appended(const QString &piece);

private:
    QString m_text;
};

} // namespace mivel
