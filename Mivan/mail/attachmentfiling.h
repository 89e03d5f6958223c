#pragma once

// Filing mail attachments: the first attachment of a filed kind (PDF, CSV, JPEG, PNG, HEIC) of a
// read mail is kept as a file of its own in "mail-files" and its reading routed like a file the
// user dropped. A file whose route placed it nowhere is deleted again; a file no route took (its
// feature has no route, or the route couldn't place the reading) is kept and waits (`wait`: the
// waiting files, read again once the AI can be asked).
//
// Files are created owner-only and exclusively (never over an existing file or through a link),
// in an owner-only folder; names are made safe before they meet the path.

#include "mail/mailitem.h"
#include "mail/mailsense.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <any>
#include <expected>
#include <functional>
#include <optional>

namespace mivel {

class AttachmentFiler
{
public:
    // What the file router did with a file: `placed` false when it placed it nowhere; `detail`
    // is the router's own outcome, handed back to its report.
    struct Outcome {
        bool placed = false;
        std::any detail;
        // The route read the file but couldn't save what it read: the file stays, and the user
        // is told even when filing is quiet.
        bool unsaved = false;
    };

    struct Parts {
        QString folder; // "mail-files" in the data folder
        // Whether new files are routed automatically.
        std::function<bool()> automatic;
        // The readable text of an attachment; none for no text.
        std::function<QCoro::Task<std::optional<QString>>(QString name, QByteArray data)> attachmentText;
        // Routes the reading of the saved file (from mail); none when it gave no outcome.
        std::function<QCoro::Task<std::optional<Outcome>>(MailSense::Reading reading, QString file, QString text,
                                                          MailItem mail, QDateTime at)>
            routeReading;
        // A kept file no route took, to wait for one; none: it waits in "mail-files" only.
        std::function<void(QString file)> wait;
        // Tells the user what became of the file: (outcome, file, the mail's subject, its sender).
        std::function<QCoro::Task<void>(Outcome outcome, QString file, QString subject, QString sender)> tell;
        // The six characters that keep two files of one day and name apart (tests fix them).
        std::function<QString()> tag;
    };

    // Removes the hidden temporary files of copies a kill interrupted (writeNewFile's and the
    // bills' copies) from `folder`; the filer does it as it is made.
    static void sweepInterruptedCopies(const QString &folder);

    // The kinds filed.
    [[nodiscard]] static const QSet<QString> &filedKinds();

    explicit AttachmentFiler(Parts parts);

    // The file name of an attachment of a mail received at `received`: its UTC day, "-", the
    // tag, "-", the attachment's name with "/" and ":" made "-" and made safe.
    [[nodiscard]] static QString fileName(const QDateTime &received, const QString &tag, const QString &name);

    // Writes `data` to a new file `path`, owner-only from its creation, never over an existing
    // file; the error says why in the app's words. A file half-written is removed.
    [[nodiscard]] static std::expected<void, QString> writeNewFile(const QString &path, const QByteArray &data);

    // Keeps and routes the first filed attachment of `mail`; true when a file was kept.
    QCoro::Task<bool> fileMailAttachment(MailSense::Reading reading, MailItem mail, bool quiet, QDateTime at);

private:
    Parts m_parts;
};

} // namespace mivel
