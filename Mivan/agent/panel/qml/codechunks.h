#pragma once

// The plain code of a code card in stretches of at most kLines lines, each drawn by a TextEdit
// of its own: a TextEdit lays out all its text again at every change, so while a long block
// streams in only its last stretch is laid out, never the whole block. A stretch's view hands
// over its text document, and the stretch's text is written into it from here.
//
//   Repeater { model: chunks; TextEdit { required property int index
//                                        Component.onCompleted: chunks.show(index, textDocument) } }

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QQuickTextDocument>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class CodeChunks : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of a CodeCardModel.")

public:
    static constexpr qsizetype kLines = 16;

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    // Qt::DisplayRole: the stretch's text.
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

    // The code to show: only the stretches that differ are reported and written again.
    void setCode(const QString &code);
    // No code (not even an empty line) to show.
    void clear();

    // The view of stretch `index` shows its text in `document` from now on.
    Q_INVOKABLE void show(int index, QQuickTextDocument *document);

private:
    void setChunks(const QStringList &next);
    void write(qsizetype index);

    QStringList m_chunks;
    QList<QPointer<QQuickTextDocument>> m_documents; // one per stretch, null until shown
};

} // namespace mivel
