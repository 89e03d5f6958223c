#include "mail/mailindex.h"

#include "platform/modules.h"

#include <QMutex>

// The mail index module (modules/notmuchmodule.cpp), loaded the first time the index is read.
extern "C" mivel::MailIndex *mivel_notmuch_index(const QString &databasePath);

namespace mivel {

namespace {

// The notmuch index of the module, made on the first call, so that notmuch and Xapian aren't
// mapped until mail is read. Without the module every call says why mail can't be read.
class ModuleIndex final : public MailIndex
{
public:
    explicit ModuleIndex(QString databasePath)
        : m_path(std::move(databasePath))
    {
    }

    std::expected<QList<IndexedMail>, QString> list(const QDateTime &from, const QDateTime &to) override
    {
        MailIndex *index = loaded();
        if (!index)
            return std::unexpected(m_unavailable);
        return index->list(from, to);
    }
    std::expected<std::optional<QString>, QString> file(const QString &messageId) override
    {
        MailIndex *index = loaded();
        if (!index)
            return std::unexpected(m_unavailable);
        return index->file(messageId);
    }
    std::expected<QStringList, QString> folders() override
    {
        MailIndex *index = loaded();
        if (!index)
            return std::unexpected(m_unavailable);
        return index->folders();
    }
    std::expected<QList<IndexedMail>, QString> window(const QString &folder, int first, int count) override
    {
        MailIndex *index = loaded();
        if (!index)
            return std::unexpected(m_unavailable);
        return index->window(folder, first, count);
    }
    std::expected<std::optional<bool>, QString> replied(const QString &messageId) override
    {
        MailIndex *index = loaded();
        if (!index)
            return std::unexpected(m_unavailable);
        return index->replied(messageId);
    }
    QStringList ownAddresses() override
    {
        MailIndex *index = loaded();
        return index ? index->ownAddresses() : QStringList();
    }

private:
    // The module's index, made once; none (and m_unavailable says why) without the module.
    MailIndex *loaded()
    {
        QMutexLocker locker(&m_lock);
        if (!m_index && m_unavailable.isEmpty()) {
            const auto make =
                modules::function<decltype(mivel_notmuch_index)>(QStringLiteral("notmuch"), "mivel_notmuch_index");
            if (make)
                m_index.reset((*make)(m_path));
            else
                m_unavailable = QStringLiteral("The mail index can't be read: %1.").arg(make.error());
        }
        return m_index.get();
    }

    QString m_path;
    QMutex m_lock; // guards m_index and m_unavailable
    std::unique_ptr<MailIndex> m_index;
    QString m_unavailable;
};

} // namespace

std::unique_ptr<MailIndex> makeNotmuchIndex(const QString &databasePath)
{
    return std::make_unique<ModuleIndex>(databasePath);
}

} // namespace mivel
