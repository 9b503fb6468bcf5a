#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace songtao::xlsx {

// How much an archive may inflate to. A workbook's XML shrinks 5 to 30
// times; a ZIP bomb shrinks up to a thousand times, and many entries can
// each stay under any one limit, so both the ratio of each large entry and
// the sum over all entries are capped.
struct ZipLimits
{
    qint64 totalInflated = 256LL * 1024 * 1024; // as readWorkbookFile's cap on the file
    qint64 ratioFreeSize = 1024 * 1024; // entries up to this size may shrink any amount
    qint64 maxRatio = 200;
    int maxEntries = 10000;
};

// A ZIP archive held in memory, read with minizip. Opening checks the
// central directory: an entry whose name leaves the archive's root
// ("../", "/", "C:", "\"), an encrypted entry or an unknown compression
// refuses the whole archive. Entries are inflated one at a time, each
// checked against its stated size, its CRC and the limits above.
class ZipArchive
{
public:
    static std::optional<ZipArchive> open(QByteArray bytes, ZipLimits limits = {});
    ~ZipArchive();
    ZipArchive(ZipArchive &&) noexcept;
    ZipArchive &operator=(ZipArchive &&) noexcept;

    bool contains(const QString &name) const { return m_entries.contains(name); }
    // The inflated entry, or nothing when it is missing, damaged or over a
    // limit (counting everything inflated before it).
    std::optional<QByteArray> read(const QString &name);

private:
    struct Handle;
    struct Entry
    {
        quint64 directoryOffset = 0;
        quint64 entryNumber = 0;
        quint64 packedSize = 0;
        quint64 size = 0;
    };
    ZipArchive() = default;

    std::unique_ptr<Handle> m_handle;
    QHash<QString, Entry> m_entries;
    ZipLimits m_limits;
    qint64 m_inflated = 0;
};

} // namespace songtao::xlsx
