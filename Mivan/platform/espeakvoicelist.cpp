#include "platform/espeakvoicelist.h"

#include <algorithm>

namespace mivel {

QList<SystemVoice::Choice> parseEspeakVoices(const QByteArray &listing,
                                             const std::function<bool(const QString &file)> &mbrolaInstalled)
{
    QList<SystemVoice::Choice> choices;
    const QList<QByteArray> lines = listing.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        const QString line = QString::fromUtf8(lines.at(i));
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 5)
            continue;
        bool numbered = false;
        fields.at(0).toInt(&numbered);
        if (!numbered || fields.at(1) == QLatin1String("variant"))
            continue;
        const QString &file = fields.at(4);
        if (file.startsWith(u'-') || file.startsWith(u'!') || file.contains(QLatin1String("..")))
            continue;
        if (file.startsWith(QLatin1String("mb/")) && !(mbrolaInstalled && mbrolaInstalled(file)))
            continue;
        QString name = fields.at(3);
        name.replace(u'_', u' ');
        const QString gender = fields.at(2).section(u'/', 1, 1);
        const QString detail = gender == QLatin1String("F")   ? QStringLiteral("Female")
                               : gender == QLatin1String("M") ? QStringLiteral("Male")
                                                              : QString();
        const SystemVoice::Choice choice{file, name, detail};
        if (std::none_of(choices.cbegin(), choices.cend(), [&file](const SystemVoice::Choice &c) { return c.id == file; }))
            choices.append(choice); // an id once, as the picker offers it
    }
    return choices;
}

} // namespace mivel
