/*
 * Builds, in memory, a version-3 compound file holding one named stream under the root entry.
 * Region sizes come first; a loop then grows the FAT and DIFAT until they cover every sector
 * including their own, and sector numbers follow in a fixed order. The FAT is filled from those
 * numbers. The header, FAT, DIFAT, directory, mini FAT and data are then appended in that same
 * order, so each region lands at the sector the tables name.
 */
#include "workbook/bytes.h"
#include "workbook/compoundfile.h"
#include "workbook/compoundfileformat.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao::xls {
namespace {

// Version 3 throughout: 512-byte sectors are what Excel 97-2003 writes.
constexpr int kSectorSize = cfb::kVersion3SectorSize;
// Each FAT entry is a four-byte sector number, so a 512-byte sector holds 128 of them.
constexpr int kEntriesPerFatSector = kSectorSize / 4;

// Rounds up to whole units: 1000 bytes in 512-byte sectors gives (1000 + 511) / 512 = 2, and zero
// bytes gives zero.
int sectorsFor(qsizetype bytes, int unit)
{
    return int((bytes + unit - 1) / unit);
}

void appendEntry(QByteArray &out, const QString &name, quint8 type, quint32 child, quint32 start,
                 quint32 size)
{
    QByteArray entry(cfb::kEntrySize, '\0');
    // The name is cut short to leave one unit for the terminator, which the zero-filled entry
    // already holds; the length field counts that terminator, so "Root Entry" (10 units) records
    // 22 bytes.
    const qsizetype length = std::min<qsizetype>(name.size(), cfb::kEntryNameUnits - 1);
    for (qsizetype i = 0; i < length; ++i)
        putU16(entry, cfb::entry::kName + 2 * i, name[i].unicode());
    putU16(entry, cfb::entry::kNameBytes, quint16(2 * (length + 1)));
    entry[cfb::entry::kType] = char(type);
    entry[cfb::entry::kColour] = char(cfb::kBlack); // a tree of one node is balanced
    putU32(entry, cfb::entry::kLeft, cfb::kNoEntry);
    putU32(entry, cfb::entry::kRight, cfb::kNoEntry);
    putU32(entry, cfb::entry::kChild, child);
    putU32(entry, cfb::entry::kStartSector, start);
    putU32(entry, cfb::entry::kSize, size);
    out.append(entry);
}

void appendEmptyEntry(QByteArray &out)
{
    QByteArray entry(cfb::kEntrySize, '\0');
    putU32(entry, cfb::entry::kLeft, cfb::kNoEntry);
    putU32(entry, cfb::entry::kRight, cfb::kNoEntry);
    putU32(entry, cfb::entry::kChild, cfb::kNoEntry);
    out.append(entry);
}

} // namespace

// Layout: FAT sectors, DIFAT sectors, one directory sector, then either the
// mini FAT and the mini stream, or the stream itself.
QByteArray buildCompoundFile(const QString &streamName, QByteArrayView stream)
{
    // Streams under the cutoff go into the mini stream, which is itself kept in ordinary data
    // sectors and mapped by the mini FAT; larger streams get their own sector chain.
    const bool mini = stream.size() < cfb::kMiniStreamCutoff;
    const int miniSectors = mini ? sectorsFor(stream.size(), cfb::kMiniSectorSize) : 0;
    const qsizetype miniStreamBytes = qsizetype(miniSectors) * cfb::kMiniSectorSize;
    const int miniFatSectors =
        mini && miniSectors > 0 ? sectorsFor(miniSectors * 4, kSectorSize) : 0;
    const int dataSectors =
        mini ? sectorsFor(miniStreamBytes, kSectorSize) : sectorsFor(stream.size(), kSectorSize);
    const int fixedSectors = 1 + miniFatSectors + dataSectors;

    // The FAT must cover itself and the DIFAT too: grow both until they do.
    int fatSectors = 1;
    int difatSectors = 0;
    // Both counts only grow until they suffice. For a stream of a few bytes fixedSectors is 3, so
    // one FAT sector covers 1 + 0 + 3 = 4 sectors and the first pass breaks.
    for (;;) {
        const int total = fatSectors + difatSectors + fixedSectors;
        const int neededFat = sectorsFor(total, kEntriesPerFatSector);
        const int neededDifat = neededFat > cfb::kHeaderDifatEntries
            ? sectorsFor(neededFat - cfb::kHeaderDifatEntries, kEntriesPerFatSector - 1)
            : 0;
        if (neededFat <= fatSectors && neededDifat <= difatSectors)
            break;
        fatSectors = std::max(fatSectors, neededFat);
        difatSectors = std::max(difatSectors, neededDifat);
    }
    // Sector numbers count from the sector after the header: FAT sectors 0 to fatSectors - 1, then
    // DIFAT, directory, mini FAT and data, in the order they are appended below.
    const quint32 firstDifat = quint32(fatSectors);
    const quint32 directorySector = firstDifat + quint32(difatSectors);
    const quint32 firstMiniFat = directorySector + 1;
    const quint32 firstData = firstMiniFat + quint32(miniFatSectors);
    const int totalSectors = int(firstData) + dataSectors;

    std::vector<quint32> fat(size_t(fatSectors) * kEntriesPerFatSector, cfb::kFreeSector);
    for (int i = 0; i < fatSectors; ++i)
        fat[i] = cfb::kFatSector;
    for (int i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = cfb::kDifatSector;
    // Links count consecutive sectors from first into one chain, each entry naming the next and
    // the last marking the end; a count of zero writes nothing.
    const auto chain = [&fat](quint32 first, int count) {
        for (int i = 0; i < count; ++i)
            fat[first + i] = i + 1 < count ? first + i + 1 : cfb::kEndOfChain;
    };
    chain(directorySector, 1);
    chain(firstMiniFat, miniFatSectors);
    chain(firstData, dataSectors);

    QByteArray out;
    out.reserve(qsizetype(totalSectors + 1) * kSectorSize);

    QByteArray header(cfb::kHeaderSize, '\0');
    header.replace(0, cfb::kSignature.size(), cfb::kSignature);
    putU16(header, cfb::header::kMinorVersion, cfb::kMinorVersion);
    putU16(header, cfb::header::kMajorVersion, cfb::kVersion3);
    putU16(header, cfb::header::kByteOrder, cfb::kByteOrderMark);
    putU16(header, cfb::header::kSectorShift, cfb::kVersion3SectorShift);
    putU16(header, cfb::header::kMiniSectorShift, cfb::kMiniSectorShift);
    putU32(header, cfb::header::kDirectorySectors, 0); // always 0 in version 3
    putU32(header, cfb::header::kFatSectors, quint32(fatSectors));
    putU32(header, cfb::header::kFirstDirectorySector, directorySector);
    putU32(header, cfb::header::kMiniStreamCutoff, cfb::kMiniStreamCutoff);
    putU32(header, cfb::header::kFirstMiniFatSector,
           miniFatSectors > 0 ? firstMiniFat : cfb::kEndOfChain);
    putU32(header, cfb::header::kMiniFatSectors, quint32(miniFatSectors));
    putU32(header, cfb::header::kFirstDifatSector,
           difatSectors > 0 ? firstDifat : cfb::kEndOfChain);
    putU32(header, cfb::header::kDifatSectors, quint32(difatSectors));
    for (int i = 0; i < cfb::kHeaderDifatEntries; ++i)
        putU32(header, cfb::header::kDifat + 4 * i, i < fatSectors ? quint32(i) : cfb::kFreeSector);
    out.append(header);

    for (const quint32 entry : fat)
        appendU32(out, entry);

    // DIFAT sectors: the FAT sectors beyond the header's 109, each sector
    // ending with the number of the next.
    int listed = cfb::kHeaderDifatEntries;
    for (int d = 0; d < difatSectors; ++d) {
        // listed carries on across DIFAT sectors, so each one starts where the previous stopped;
        // slots past the last FAT sector are free.
        for (int i = 0; i < kEntriesPerFatSector - 1; ++i, ++listed)
            appendU32(out, listed < fatSectors ? quint32(listed) : cfb::kFreeSector);
        appendU32(out, d + 1 < difatSectors ? firstDifat + d + 1 : cfb::kEndOfChain);
    }

    // Directory: root, the stream, and two unused entries filling the sector.
    const quint32 size = quint32(stream.size());
    if (mini) {
        // The root's stream is the mini stream, starting at the first data sector with its size
        // rounded up to whole mini sectors; child 1 is the stream entry.
        appendEntry(out, u"Root Entry"_s, cfb::kRootEntry, 1,
                    miniSectors > 0 ? firstData : cfb::kEndOfChain, quint32(miniStreamBytes));
        appendEntry(out, streamName, cfb::kStreamEntry, cfb::kNoEntry,
                    miniSectors > 0 ? 0 : cfb::kEndOfChain, size);
    } else {
        appendEntry(out, u"Root Entry"_s, cfb::kRootEntry, 1, cfb::kEndOfChain, 0);
        appendEntry(out, streamName, cfb::kStreamEntry, cfb::kNoEntry, firstData, size);
    }
    appendEmptyEntry(out);
    appendEmptyEntry(out);

    if (miniFatSectors > 0) {
        for (int i = 0; i < miniFatSectors * kEntriesPerFatSector; ++i) {
            quint32 next = cfb::kFreeSector;
            if (i < miniSectors)
                next = i + 1 < miniSectors ? quint32(i + 1) : cfb::kEndOfChain;
            appendU32(out, next);
        }
    }

    // This is written once for either layout. In the mini case mini sector k sits k mini-sector
    // sizes into the data sectors, which is where the mini FAT's contiguous chain expects it.
    out.append(stream.data(), stream.size());
    // Zero padding fills out the last mini sector and the last sector, so the file is exactly the
    // header plus totalSectors sectors.
    out.append(qsizetype(totalSectors + 1) * kSectorSize - out.size(), '\0');
    return out;
}

} // namespace songtao::xls
