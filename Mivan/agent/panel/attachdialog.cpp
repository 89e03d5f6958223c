#include "agent/panel/attachdialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTimer>

namespace mivel {
namespace {

// Folders first, then files, each by name as the model sorts them.
class FoldersFirst final : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (files && left.column() == 0) {
            const bool leftFolder = files->isDir(left);
            const bool rightFolder = files->isDir(right);
            if (leftFolder != rightFolder)
                return leftFolder;
        }
        return QSortFilterProxyModel::lessThan(left, right);
    }
};

// Qt's dialog in folder mode shows files too once "folders only" is off; with the views' multi
// selection, "Attach" takes whatever is selected, files and folders alike.
class FilesAndFolders final : public QFileDialog
{
public:
    static constexpr int kLongestRead = 1500; // ms
    FilesAndFolders()
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, false);
        setLabelText(QFileDialog::Accept, QStringLiteral("Attach"));
        setWindowTitle(QStringLiteral("Attach"));
        setWindowFlag(Qt::WindowStaysOnTopHint);
        // The app's palette is made for its Qt Quick views; this widget dialog gets the style's
        // own, whose highlighted row has text in a colour that reads on it.
        QPalette readable = QApplication::style()->standardPalette();
        // The style's own highlight is too light for white text (3.7 : 1): a deeper blue reads.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            readable.setColor(group, QPalette::Highlight, QColor(0x1D, 0x5F, 0xA8));
            readable.setColor(group, QPalette::HighlightedText, Qt::white);
        }
        setPalette(readable);
        auto *order = new FoldersFirst(this);
        order->setSortCaseSensitivity(Qt::CaseInsensitive);
        setProxyModel(order);
        order->sort(0, Qt::AscendingOrder);
        for (QAbstractItemView *view : views())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // While a folder is read its rows arrive and move: no clicks on them until it is read.
        if (auto *files = findChild<QFileSystemModel *>()) {
            connect(this, &QFileDialog::directoryEntered, this, [this] {
                setViewsEnabled(false);
                // A folder read before may not be announced again.
                QTimer::singleShot(kLongestRead, this, [this] { setViewsEnabled(true); });
            });
            connect(files, &QFileSystemModel::directoryLoaded, this, [this, order] {
                order->sort(0, Qt::AscendingOrder);
                setViewsEnabled(true);
            });
        }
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
    QList<QAbstractItemView *> views() const
    {
        return findChildren<QAbstractItemView *>(QStringLiteral("listView"))
             + findChildren<QAbstractItemView *>(QStringLiteral("treeView"));
    }
    void setViewsEnabled(bool enabled)
    {
        for (QAbstractItemView *view : views())
            view->setEnabled(enabled);
    }

    QStringList m_chosen;
};

} // namespace

std::unique_ptr<QFileDialog> AttachDialog::make()
{
    return std::make_unique<FilesAndFolders>();
}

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
