#pragma once

#include "agent/engines/engine.h"
#include "agent/engines/locked.h"
#include "agent/engines/toolhost.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <QImage>

#include <optional>

namespace mivel {

// Photos go to a model as JPEG thumbnails of at most this many pixels on the longest side.
inline constexpr int kModelImagePixels = 1568;

// The image at `path` as JPEG bytes (quality 0.82) with its orientation applied and its longest
// side at most `maxPixels` (a smaller image is not enlarged); transparent parts become white.
// None when the file can't be read as an image.
[[nodiscard]] std::optional<QByteArray> jpegThumbnail(const QString &path, int maxPixels);
// `image` as those JPEG bytes (longest side at most `maxPixels`, transparent parts white); none
// for a null image or one the writer refuses.
[[nodiscard]] std::optional<QByteArray> jpegBytes(QImage image, int maxPixels);

// The "content" of the user message in the Anthropic form: the prompt alone as a text when no
// image could be read, else the image blocks followed by one text block.
[[nodiscard]] QJsonValue anthropicContent(const EngineRequest &request);

// The same in the OpenAI-compatible form: the text part first, then one "image_url" part per
// image, as data URLs.
[[nodiscard]] QJsonValue userContent(const EngineRequest &request);

// A tool result's "content" in the Anthropic form (the Messages API takes text and image blocks
// there): the reply's text alone, or a text block and then a base64 image block when the reply
// carries a picture. An error reply is its text alone.
[[nodiscard]] QJsonValue anthropicToolResultContent(const ToolReply &reply);

// The messages as they are stored: the image blocks inside tool results become a short text, so
// a stored conversation holds no screenshots (the files themselves are pruned to the newest few).
[[nodiscard]] QList<QJsonObject> withoutToolResultImages(QList<QJsonObject> messages);

// The lower-case extensions that count as images: jpg, jpeg, png, heic, heif, tiff, tif, gif, webp.
[[nodiscard]] const QSet<QString> &imageExtensions();
[[nodiscard]] bool isImageFile(const QString &path);

// The last photo the user attached to a chat turn, and when (meal tools look for one from the
// last 900 seconds). Written by the chat when it sends a turn with images.
struct AttachedPhoto {
    QString path;
    QDateTime at;
};
[[nodiscard]] Locked<std::optional<AttachedPhoto>> &lastAttachedPhoto();

} // namespace mivel
