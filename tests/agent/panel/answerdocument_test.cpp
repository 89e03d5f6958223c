#include "agent/chat/turn.h"
#include "agent/panel/answerdocument.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QString kAnswers[] = {
    "Here is the plan:\n\n## Steps\n- [x] Pack\n- [ ] Check in\n\n```bash\n$ ls -la\n# then\ncd <dir>\n```\n\nThat's it.\n",
    "  leading spaces\n\n\n\nlast line  \n\n",
    "```\nunterminated\n  code",
    "One\r\nTwo\r\n```sh\r\nls\r\n```\r\nThree",
    "```python\n```\n\n\n```\nx\n```tail\nafter",
    "",
    "\n\n   \n",
    "text then fence\n```",
};

QString longAnswer()
{
    QString text;
    for (int i = 0; i < 120; ++i) {
        text += QStringLiteral("Paragraph %1 has **bold** and `code` and [a link](https://example.org/%1).\n").arg(i);
        if (i % 5 == 4)
            text += QStringLiteral("\n");
        if (i % 37 == 36)
            text += QStringLiteral("```sh\necho %1\n```\n").arg(i);
    }
    return text;
}

} // namespace

// Fed in any pieces, the document always shows what parsing the whole text so far gives.
TEST(AnswerDocument, StreamedPiecesGiveTheBlocksOfTheWholeText)
{
    QList<QString> answers(std::begin(kAnswers), std::end(kAnswers));
    answers << longAnswer();
    QRandomGenerator random(7);
    for (const QString &answer : answers) {
        for (int round = 0; round < 6; ++round) {
            AnswerDocument doc;
            QAbstractItemModelTester tester(&doc, QAbstractItemModelTester::FailureReportingMode::Fatal);
            qsizetype at = 0;
            while (at < answer.size()) {
                const qsizetype n = round == 0 ? 1 : 1 + random.bounded(round == 5 ? 200 : 12);
                doc.append(QStringView(answer).mid(at, n));
                at += n;
                ASSERT_EQ(doc.blocks(), RichBlock::parse(QStringView(answer).left(at)))
                    << answer.left(at).toStdString();
            }
            EXPECT_EQ(doc.text(), answer);
        }
        AnswerDocument whole;
        whole.setText(answer);
        EXPECT_EQ(whole.blocks(), RichBlock::parse(answer));
    }
}

// A streamed piece touches only the rows at the end, however long the answer already is.
TEST(AnswerDocument, APieceChangesOnlyTheLastRows)
{
    const QString answer = longAnswer();
    AnswerDocument doc;
    int lowestChanged = 0;
    QObject::connect(&doc, &QAbstractItemModel::dataChanged, [&](const QModelIndex &from, const QModelIndex &) {
        lowestChanged = std::min(lowestChanged, from.row() - doc.rowCount());
    });
    QObject::connect(&doc, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int first, int) {
        lowestChanged = std::min(lowestChanged, first - doc.rowCount());
    });
    for (qsizetype at = 0; at < answer.size(); at += 20)
        doc.append(QStringView(answer).mid(at, 20));
    EXPECT_GE(doc.rowCount(), 27);
    // Only the last three rows ever changed or went (the stretch that grows, the one before it
    // when a blank line joins it, and a code card).
    EXPECT_GE(lowestChanged, -3);
    for (int row = 0; row < doc.rowCount(); ++row) {
        const QModelIndex i = doc.index(row);
        if (doc.data(i, AnswerDocument::KindRole) == "prose") {
            EXPECT_LE(doc.data(i, AnswerDocument::TextRole).toString().count(u'\n'), AnswerDocument::kSegmentLines - 1);
        }
    }
}

TEST(AnswerDocument, RowsCarryWhatTheViewsDraw)
{
    AnswerDocument doc;
    doc.setText(QStringLiteral("Run:\n```bash\nls\n```\n> note"));
    ASSERT_EQ(doc.rowCount(), 3);
    auto at = [&](int row, int role) { return doc.data(doc.index(row), role); };
    EXPECT_EQ(at(0, AnswerDocument::KindRole), "prose");
    EXPECT_TRUE(at(0, AnswerDocument::FirstRole).toBool());
    EXPECT_TRUE(at(0, AnswerDocument::LastRole).toBool());
    EXPECT_EQ(at(1, AnswerDocument::KindRole), "code");
    EXPECT_EQ(at(1, AnswerDocument::LangRole), "bash");
    EXPECT_EQ(at(1, AnswerDocument::CodeRole), "ls");
    EXPECT_TRUE(at(2, AnswerDocument::HtmlRole).toString().contains("\u258E "));

    // The secondary colour follows the appearance; the rows are drawn again with it.
    QSignalSpy changed(&doc, &QAbstractItemModel::dataChanged);
    doc.setSecondaryColour(QColor(255, 255, 255, 150));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(at(2, AnswerDocument::HtmlRole).toString().contains("#96ffffff"));
}

TEST(AnswerDocument, FollowsATextBlock)
{
    TextBlock block(QStringLiteral("Hel"));
    AnswerDocument doc;
    doc.setSource(&block);
    EXPECT_EQ(doc.blocks(), QList<RichBlock>{RichBlock::prose("Hel")});
    block.append(u"lo\n```sh\nls");
    EXPECT_EQ(doc.blocks(), (QList<RichBlock>{RichBlock::prose("Hello"), RichBlock::code("sh", "ls")}));
    // A whole new text (a restored answer) is read afresh once the event loop turns.
    block.setText(QStringLiteral("Other"));
    QCoreApplication::processEvents();
    EXPECT_EQ(doc.blocks(), QList<RichBlock>{RichBlock::prose("Other")});
}
