#pragma once

// A code card's view model: its header (symbol, language name, command count, copy button)
// and either its command rows or its plain code.
//
//   CodeCardModel { lang: "bash"; code: "ls -la" }

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class CodeCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lang READ lang WRITE setLang NOTIFY inputChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY inputChanged)
    Q_PROPERTY(bool hasRows READ hasRows NOTIFY changed)
    // [{kind: "command" | "caption", text, html, comment}]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString languageName READ languageName NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString copyText READ copyText NOTIFY changed)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY changed)

public:
    explicit CodeCardModel(QObject *parent = nullptr);

    [[nodiscard]] QString lang() const { return m_lang; }
    void setLang(const QString &lang);
    [[nodiscard]] QString code() const { return m_code; }
    void setCode(const QString &code);

    [[nodiscard]] bool hasRows() const { return m_hasRows; }
    [[nodiscard]] QVariantList rows() const { return m_rows; }
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QString languageName() const;
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QString copyText() const;
    [[nodiscard]] QString copyLabel() const;

Q_SIGNALS:
    void inputChanged();
    void changed();

private:
    void update();

    QString m_lang;
    QString m_code;
    bool m_hasRows = false;
    QVariantList m_rows;
    QStringList m_commands;
};

} // namespace mivel
