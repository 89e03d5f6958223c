#pragma once

// The user's notes: one HTML file per note in the "notes" folder of the data folder, named after
// its title. notes_search finds up to ten whose title or text holds a text; notes_create writes a
// new one. Titles and bodies are written as escaped text, so a note never carries markup, remote
// pictures or scripts that someone slipped into what the model was given.

#include "agent/tools/mivantool.h"

#include <QDateTime>

namespace mivel {

struct Note {
    QString title;
    QString path;
    QDateTime modified;
    QString text; // the plain text of the body
};

class NotesFolder
{
public:
    static constexpr int kMostFound = 10;

    explicit NotesFolder(QString folder);
    [[nodiscard]] const QString &folder() const { return m_folder; }

    // Notes whose title or text contains `matching` (ignoring case; all for an empty text),
    // newest first, at most kMostFound.
    [[nodiscard]] QList<Note> search(const QString &matching) const;
    // Writes a new note; never replaces one: a title in use gets " 2", " 3"... Answers its path.
    [[nodiscard]] std::expected<QString, QString> create(const QString &title, const QString &body) const;

    // The file name a title becomes (without ".html"): no "/", control characters or leading
    // dots, at most 100 characters; "Note" when nothing is left.
    [[nodiscard]] static QString fileTitle(const QString &title);
    // The note's HTML: escaped title as <title> and <h1>, escaped body with line breaks.
    [[nodiscard]] static QByteArray html(const QString &title, const QString &body);
    // The text of an HTML note: tags dropped (scripts and styles whole), line-breaking elements as
    // line feeds, character references decoded.
    [[nodiscard]] static QString plainText(const QString &html);

private:
    QString m_folder;
};

class NotesSearch final : public MivanTool
{
public:
    explicit NotesSearch(NotesFolder notes);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    NotesFolder m_notes;
};

class NotesCreate final : public MivanTool
{
public:
    explicit NotesCreate(NotesFolder notes);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    NotesFolder m_notes;
};

} // namespace mivel
