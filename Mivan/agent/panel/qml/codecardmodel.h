#pragma once

// A code card's view model: its header (symbol, language name, command count, copy button)
// and either its command rows (the model's rows: kind "command" or "caption", text, html,
// comment) or its plain code in stretches (`plainChunks`). While a block streams in, only the
// rows and stretches that changed are reported, so the card keeps the views of its finished
// lines and a long block isn't laid out anew at every piece.
//
//   CodeCardModel { lang: "bash"; code: "ls -la" }
//   CodeCardModel { row: answerRow }   // follows a code row of an answer

#include "agent/panel/codeline.h"
#include "agent/panel/qml/answerrows.h"
#include "agent/panel/qml/codechunks.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class CodeCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lang READ lang WRITE setLang NOTIFY inputChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY inputChanged)
    // A code row of an answer whose language and code the card shows; null for none.
    Q_PROPERTY(mivel::AnswerRow *row READ row WRITE setRow NOTIFY rowChanged)
    // The plain code, in stretches; empty while the card shows command rows.
    Q_PROPERTY(mivel::CodeChunks *plainChunks READ plainChunks CONSTANT)
    Q_PROPERTY(bool hasRows READ hasRows NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString languageName READ languageName NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString copyText READ copyText NOTIFY changed)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY changed)

public:
    enum Role { KindRole = Qt::UserRole + 1, TextRole, HtmlRole, CommentRole };

    explicit CodeCardModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QString lang() const { return m_lang; }
    void setLang(const QString &lang);
    [[nodiscard]] QString code() const { return m_code; }
    void setCode(const QString &code);
    [[nodiscard]] AnswerRow *row() const { return m_row.data(); }
    void setRow(AnswerRow *row);
    [[nodiscard]] CodeChunks *plainChunks() const { return m_plainChunks; }

    [[nodiscard]] bool hasRows() const { return m_hasRows; }
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QString languageName() const;
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QString copyText() const;
    [[nodiscard]] QString copyLabel() const;

Q_SIGNALS:
    void inputChanged();
    void rowChanged();
    void changed();

private:
    struct Line {
        CodeLine line;
        QString html; // commands: the command with its placeholders picked out
        bool operator==(const Line &) const = default;
    };

    void readRow();
    void update();

    QString m_lang;
    QString m_code;
    QPointer<AnswerRow> m_row;
    CodeChunks *m_plainChunks;
    bool m_hasRows = false;
    QList<Line> m_lines;
    QStringList m_commands;
};

} // namespace mivel
