#include "signin/signinsecrets.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace mivel::signin {

namespace {

std::optional<QString> textOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QByteArray secretItem(const SignInSecrets &secrets)
{
    QJsonObject object;
    if (secrets.tokens)
        object.insert(QStringLiteral("tokens"), *secrets.tokens);
    if (secrets.secret)
        object.insert(QStringLiteral("secret"), *secrets.secret);
    if (secrets.refused)
        object.insert(QStringLiteral("refused"), *secrets.refused);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

SignInSecrets secretsOf(const QString &item)
{
    const QJsonObject object = QJsonDocument::fromJson(item.toUtf8()).object();
    return {textOf(object, "tokens"), textOf(object, "secret"), textOf(object, "refused")};
}

QByteArray signInFile(bool imported)
{
    QJsonObject object;
    object.insert(QStringLiteral("imported"), imported);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<bool> importedOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    if (!object.value(u"imported").isBool())
        return std::nullopt;
    return object.value(u"imported").toBool();
}

} // namespace mivel::signin
