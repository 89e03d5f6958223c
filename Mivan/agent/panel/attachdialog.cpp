#include "agent/panel/attachdialog.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>

namespace mivel {
namespace {

// Qt's dialog in folder mode shows files too once "folders only" is off; with the views' multi
// selection, "Attach" takes whatever is selected, files and folders alike.
class FilesAndFolders final : public QFileDialog
{
public:
    FilesAndFolders()
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, false);
        setLabelText(QFileDialog::Accept, QStringLiteral("Attach"));
        setWindowTitle(QStringLiteral("Attach"));
        setWindowFlag(Qt::WindowStaysOnTopHint);
        for (QAbstractItemView *view : findChildren<QAbstractItemView *>(QStringLiteral("listView"))
                 + findChildren<QAbstractItemView *>(QStringLiteral("treeView")))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    void accept() override
    {
        QStringList chosen;
        for (const QString &path : selectedFiles())
            if (QFileInfo::exists(path))
                chosen << path;
        if (chosen.isEmpty()) {
            QFileDialog::accept(); // a typed folder name opens that folder
            return;
        }
        m_chosen = chosen;
        QDialog::accept();
    }

    [[nodiscard]] const QStringList &chosen() const { return m_chosen; }

private:
    QStringList m_chosen;
};

} // namespace

void AttachDialog::open(std::function<void(const QStringList &paths)> done)
{
    auto *dialog = new FilesAndFolders;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        done(result == QDialog::Accepted ? dialog->chosen() : QStringList());
    });
    dialog->open();
}

} // namespace mivel
