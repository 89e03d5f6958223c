#pragma once

// storage_info: the start-up disk's size and free space, shown as a storage card.
// On Linux the start-up disk is the file system mounted at "/"; its name is the file system's
// label, and a disk without one is shown as "File System".

#include "agent/tools/mivantool.h"

#include <expected>
#include <functional>
#include <optional>

namespace mivel {

// What is known of a volume; a missing number counts as 0.
struct VolumeStats {
    QString name; // empty when the volume has none
    std::optional<qint64> total;
    std::optional<qint64> available; // what an ordinary user may still write
};

class StorageInfo final : public MivanTool
{
public:
    // Reads the volume; the error is the reason in the user's words.
    using VolumeReader = std::function<std::expected<VolumeStats, QString>()>;

    // The card's name for a volume without one.
    static const QString &unnamedVolume();

    // `reader` is for tests; by default the root file system is read.
    explicit StorageInfo(VolumeReader reader = {});

    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The root file system: statvfs for the sizes, the label of the device mounted at "/" for
    // the name.
    [[nodiscard]] static std::expected<VolumeStats, QString> readRootVolume();

    // The label of the block device mounted at "/" according to `mountInfo` (the text of
    // /proc/self/mountinfo), looked up among the links of `labelFolder` (/dev/disk/by-label).
    [[nodiscard]] static QString rootLabel(const QByteArray &mountInfo, const QString &labelFolder);

    // A byte count as a file size: decimal units KB, MB, GB or TB with up to two decimals
    // ("107.37 GB", "500 GB", "0.5 KB").
    [[nodiscard]] static QString byteCountText(qint64 bytes);

    // The whole part of 100 - available / total * 100; 0 when the total is below 1.
    [[nodiscard]] static int usedPercent(qint64 total, qint64 available);

private:
    VolumeReader m_reader;
};

} // namespace mivel
