/*
 * Reads table rows straight from a SQLite file's pages without SQLite, so rows can be taken from a
 * damaged library file. open() maps the file (or reads it whole), takes the page size and reserved
 * bytes from the header, marks free pages as used, and walks the schema tree on page 1 for each
 * table's root page, adding known tables the schema lacks without a root. readRows() then walks
 * each table's tree, giving each rowid once, and afterwards reads every table leaf no walk
 * reached, placing it by its surviving parents or by its column count. The shared `used` set keeps
 * a page from being read by two walks, so open() must come before readRows().
 */
#include "store/pagerecovery.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace songtao {
namespace {

// The page-type bytes of SQLite's interior and leaf table b-tree pages; pages of any other type
// are not read.
constexpr uchar kInteriorTablePage = 5;
constexpr uchar kLeafTablePage = 13;
// Used as it stands when the header gives no sound page size.
constexpr quint32 kDefaultPageSize = 4096; // SQLite's, and every library file's
// No value of a library comes near it; a larger length is a damaged cell.
constexpr quint64 kLargestPayload = quint64(1) << 30;

// Every multi-byte integer in the file format is big-endian.
quint16 be16(const uchar *p)
{
    return quint16((p[0] << 8) | p[1]);
}

quint32 be32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

// SQLite's variable-length integer: 1 to 9 bytes, big-endian, seven bits a
// byte but all eight in the ninth. False when it runs past `end`.
bool readVarint(const uchar *&p, const uchar *end, quint64 &value)
{
    // Example: bytes 0x81 0x00 give (1 << 7) | 0 = 128, the first byte's high bit saying another
    // follows.
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end)
            return false;
        const uchar byte = *p++;
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7fU);
        if ((byte & 0x80U) == 0)
            return true;
    }
    return true;
}

// A record: a header of serial types, then the values they describe.
bool decodeRecord(const QByteArray &payload, QList<StoredValue> &values)
{
    // The header size is the record's first varint and counts that varint's own bytes too.
    const auto *start = reinterpret_cast<const uchar *>(payload.constData());
    const uchar *end = start + payload.size();
    const uchar *types = start;
    quint64 headerSize = 0;
    // A header of size 0 or reaching past the payload is refused before any type is read.
    if (!readVarint(types, end, headerSize) || headerSize == 0
        || headerSize > quint64(payload.size()))
        return false;
    const uchar *typesEnd = start + headerSize;
    const uchar *body = typesEnd;
    // Each serial type yields one value, and `body` advances in step, so values keep their column
    // order.
    while (types < typesEnd) {
        quint64 type = 0;
        if (!readVarint(types, typesEnd, type))
            return false;
        StoredValue value;
        if (type >= 1 && type <= 7) {
            // Byte widths of serial types 1 to 7; type 7 is an eight-byte IEEE double, copied bit
            // for bit below.
            static constexpr int kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8};
            const int size = kSizes[type];
            if (end - body < size)
                return false;
            quint64 bits = 0;
            for (int i = 0; i < size; ++i)
                bits = (bits << 8) | body[i];
            body += size;
            if (type == 7) {
                value.kind = StoredValue::Kind::Real;
                std::memcpy(&value.real, &bits, sizeof value.real);
            } else {
                // Sign-extended from the stored width.
                const int unused = 64 - 8 * size;
                value.kind = StoredValue::Kind::Integer;
                // Example: type 1 with byte 0xff gives bits 0xff and unused 56; shifting left then
                // arithmetically right gives -1.
                value.integer = qint64(bits << unused) >> unused;
            }
        } else if (type == 8 || type == 9) {
            value.kind = StoredValue::Kind::Integer;
            // Types 8 and 9 are the constants 0 and 1, with no bytes in the body.
            value.integer = type == 9 ? 1 : 0;
        } else if (type >= 12) {
            // From 12, even types are blobs and odd ones text, of length (type - 12) / 2: type 19
            // is a three-byte text.
            const quint64 size = (type - 12) / 2;
            if (quint64(end - body) < size)
                return false;
            value.kind = type % 2 == 0 ? StoredValue::Kind::Blob : StoredValue::Kind::Text;
            value.bytes = QByteArray(reinterpret_cast<const char *>(body), qsizetype(size));
            body += size;
        } else if (type != 0) {
            return false; // 10 and 11 are never written
        }
        // Type 0, a NULL, reaches here as a default StoredValue, so every column still gets one
        // entry.
        values.append(std::move(value));
    }
    return true;
}

} // namespace

// The opened file's bytes and layout, with the set of pages already claimed, shared by open() and
// readRows().
struct PageRecovery::File
{
    QFile file;
    QByteArray content; // when the file cannot be mapped
    const uchar *data = nullptr;
    quint32 pageSize = kDefaultPageSize;
    quint32 usable = kDefaultPageSize;
    quint32 pageCount = 0;
    bool headerSound = false;
    QSet<quint32> used; // pages of a tree walked, of an overflow chain, or free

    const uchar *page(quint32 number) const
    {
        // Pages are numbered from 1; 0 or a number past the file's last page gives nullptr.
        if (number == 0 || number > pageCount)
            return nullptr;
        // Widened to qint64 so that page number times page size cannot overflow 32 bits.
        return data + qint64(number - 1) * pageSize;
    }
    // Page 1 begins with the 100-byte file header before its b-tree header.
    static quint32 headerOffset(quint32 number) { return number == 1 ? 100 : 0; }

    // The child pages an interior table page names, in key order.
    QList<quint32> children(quint32 number, bool &whole) const
    {
        const uchar *p = page(number);
        const quint32 h = headerOffset(number);
        // The cell count sits at offset 3 of the b-tree page header.
        const quint32 cells = be16(p + h + 3);
        // An interior page's header is 12 bytes; its last four, at offset 8, name the right-most
        // child.
        const quint32 pointers = h + 12;
        QList<quint32> found;
        // A pointer array running past the usable bytes gives no children and marks the page not
        // whole.
        if (pointers + 2 * cells > usable) {
            whole = false;
            return found;
        }
        for (quint32 i = 0; i < cells; ++i) {
            const quint32 offset = be16(p + pointers + 2 * i);
            // A cell pointer into the pointer array itself, or whose four-byte child number would
            // cross the usable end, is skipped.
            if (offset < pointers + 2 * cells || offset + 4 > usable) {
                whole = false;
                continue;
            }
            found << be32(p + offset);
        }
        // The right-most child comes last, which keeps the list in key order.
        found << be32(p + h + 8);
        return found;
    }

    // One cell of a table leaf: its rowid and values, overflow pages
    // followed. False for a cell that does not read whole.
    bool readCell(const uchar *p, quint32 offset, StoredRow &row)
    {
        // A leaf cell is the payload size varint, the rowid varint, then the payload.
        const uchar *cell = p + offset;
        const uchar *end = p + usable;
        quint64 payloadSize = 0;
        quint64 rowid = 0;
        if (!readVarint(cell, end, payloadSize) || !readVarint(cell, end, rowid)
            || payloadSize > kLargestPayload)
            return false;
        // How much stays on the leaf, as the file format defines it.
        const quint64 maxLocal = usable - 35;
        quint64 local = payloadSize;
        if (payloadSize > maxLocal) {
            const quint64 minLocal = ((usable - 12) * 32 / 255) - 23;
            const quint64 k = minLocal + ((payloadSize - minLocal) % (usable - 4));
            local = k <= maxLocal ? k : minLocal;
        }
        if (quint64(end - cell) < local)
            return false;
        QByteArray payload(reinterpret_cast<const char *>(cell), qsizetype(local));
        if (local < payloadSize) {
            if (quint64(end - cell) < local + 4)
                return false;
            // The four bytes after the local part name the first overflow page.
            quint32 next = be32(cell + local);
            QSet<quint32> chain;
            // Each overflow page is a four-byte next-page number, then up to usable - 4 bytes of
            // payload.
            while (quint64(payload.size()) < payloadSize) {
                const uchar *overflow = page(next);
                // `chain` stops a loop of overflow pages from running forever.
                if (overflow == nullptr || chain.contains(next))
                    return false;
                chain.insert(next);
                const quint64 part =
                    std::min<quint64>(usable - 4, payloadSize - quint64(payload.size()));
                payload.append(reinterpret_cast<const char *>(overflow + 4), qsizetype(part));
                next = be32(overflow);
            }
            // Overflow pages are marked used only when the chain read whole, so the later leftover
            // scan skips them.
            used.unite(chain);
        }
        row.rowid = qint64(rowid);
        row.values.clear();
        return decodeRecord(payload, row.values);
    }

    // Every cell of a table leaf that reads; false when any did not.
    bool readLeaf(quint32 number, const std::function<void(const StoredRow &)> &take)
    {
        const uchar *p = page(number);
        const quint32 h = headerOffset(number);
        const quint32 cells = be16(p + h + 3);
        // A leaf page's header is 8 bytes.
        const quint32 pointers = h + 8;
        if (pointers + 2 * cells > usable)
            return false;
        bool whole = true;
        for (quint32 i = 0; i < cells; ++i) {
            const quint32 offset = be16(p + pointers + 2 * i);
            StoredRow row;
            // A bad pointer or a cell that does not read is skipped; the page's other cells still
            // give their rows.
            if (offset < pointers + 2 * cells || offset >= usable || !readCell(p, offset, row)) {
                whole = false;
                continue;
            }
            take(row);
        }
        return whole;
    }

    // The tree from `root`, leaf by leaf in key order; false when any page
    // of it is missing, of the wrong kind, or claimed twice.
    bool walkTree(quint32 root, const std::function<void(const StoredRow &)> &take)
    {
        bool whole = true;
        // An explicit stack walks the tree; children are pushed in reverse so the leftmost pops
        // first, keeping key order.
        QList<quint32> stack{root};
        while (!stack.isEmpty()) {
            const quint32 number = stack.takeLast();
            const uchar *p = page(number);
            // A page already used, whether free, overflow or part of another tree, is refused, so
            // a cycle or a page claimed twice is never read again.
            if (p == nullptr || used.contains(number)) {
                whole = false;
                continue;
            }
            used.insert(number);
            const uchar type = p[headerOffset(number)];
            if (type == kInteriorTablePage) {
                const QList<quint32> below = children(number, whole);
                for (auto it = below.crbegin(); it != below.crend(); ++it)
                    stack << *it;
            } else if (type == kLeafTablePage) {
                // readLeaf runs before `whole` is tested, so a leaf's rows are taken even when the
                // walk is already not whole.
                whole = readLeaf(number, take) && whole;
            } else {
                whole = false;
            }
        }
        return whole;
    }

    // Free pages are left out: what they hold was deleted.
    void markFreePages()
    {
        if (!headerSound)
            return;
        // Offset 32 of the file header holds the first freelist trunk page; 0 makes page() give
        // nullptr and ends the loop.
        quint32 trunk = be32(data + 32);
        QSet<quint32> trunks;
        while (const uchar *p = page(trunk)) {
            if (trunks.contains(trunk))
                break;
            trunks.insert(trunk);
            used.insert(trunk);
            // The leaf count is capped at what fits in the trunk page after its 8-byte header.
            const quint32 leaves = std::min<quint32>(be32(p + 4), (usable - 8) / 4);
            for (quint32 i = 0; i < leaves; ++i)
                used.insert(be32(p + 8 + 4 * i));
            // A trunk's first four bytes name the next trunk.
            trunk = be32(p);
        }
    }
};

PageRecovery::PageRecovery(const QString &path, QList<QPair<QByteArray, int>> knownColumns)
    : m_file(std::make_unique<File>()), m_knownColumns(std::move(knownColumns))
{
    m_file->file.setFileName(path);
}

PageRecovery::~PageRecovery() = default;

bool PageRecovery::open()
{
    File &f = *m_file;
    // Files shorter than 512 bytes, the smallest page size, are refused.
    if (!f.file.open(QIODevice::ReadOnly) || f.file.size() < 512)
        return false;
    const qint64 size = f.file.size();
    // Mapping is tried first; the readAll copy kept in `content` stays alive as long as `data`
    // points into it.
    f.data = f.file.map(0, size);
    if (f.data == nullptr) {
        f.content = f.file.readAll();
        if (f.content.size() != size)
            return false;
        f.data = reinterpret_cast<const uchar *>(f.content.constData());
    }
    if (std::memcmp(f.data, "SQLite format 3", 16) == 0) {
        quint32 pageSize = be16(f.data + 16);
        // A stored page size of 1 stands for 65536, which does not fit in 16 bits.
        if (pageSize == 1)
            pageSize = 65536;
        // A size that is not a power of two from 512 to 65536 keeps the 4096 default and leaves
        // headerSound false, so the free list is not read.
        if (pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0) {
            f.headerSound = true;
            f.pageSize = pageSize;
            // Byte 20 counts the reserved bytes at the end of each page; a usable size under 480
            // is not one the format allows, so the whole page is taken instead.
            f.usable = pageSize - f.data[20];
            if (f.usable < 480)
                f.usable = pageSize;
        }
    }
    // A partial page at the end of the file is dropped.
    f.pageCount = quint32(std::min<qint64>(size / f.pageSize, 0x7fffffff));
    if (f.pageCount == 0)
        return false;
    f.markFreePages();

    // The schema: type, name, table name, root page, statement.
    const bool schemaWhole = f.walkTree(1, [this](const StoredRow &row) {
        const QList<StoredValue> &v = row.values;
        if (v.size() < 5 || v[0].bytes != "table" || v[3].kind != StoredValue::Kind::Integer
            || v[1].bytes.startsWith("sqlite_"))
            return;
        for (const FoundTable &table : std::as_const(m_tables)) {
            if (table.name == v[1].bytes)
                return;
        }
        m_tables.append({v[1].bytes, v[4].bytes, quint32(v[3].integer), true});
    });
    // Tables the schema does not name still take the rows of their pages;
    // when the schema read whole, the file truly has none of them.
    for (const auto &[name, columns] : std::as_const(m_knownColumns)) {
        // Clang 14 cannot capture a structured binding in a lambda.
        const auto &tableName = name;
        const bool named = std::any_of(m_tables.cbegin(), m_tables.cend(),
                                       [&](const FoundTable &t) { return t.name == tableName; });
        if (!named)
            m_tables.append({name, {}, 0, schemaWhole});
    }
    return true;
}

void PageRecovery::readRows(const RowTaker &take)
{
    File &f = *m_file;
    // Rowids seen per table, so a row reached by both a tree walk and the leftover scan is given
    // once.
    QList<QSet<qint64>> seen(m_tables.size());
    // -1 marks a table whose column count is not known.
    QList<int> columns(m_tables.size(), -1);
    QHash<quint32, qsizetype> tableOfRoot;
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        for (const auto &[name, count] : std::as_const(m_knownColumns)) {
            if (name == m_tables[i].name)
                columns[i] = count;
        }
        if (m_tables[i].rootPage != 0)
            tableOfRoot.insert(m_tables[i].rootPage, i);
    }
    const auto give = [&](qsizetype table, const StoredRow &row) {
        if (seen[table].contains(row.rowid))
            return;
        seen[table].insert(row.rowid);
        take(table, row);
    };
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        if (m_tables[i].rootPage == 0)
            continue;
        const bool known = columns[i] >= 0;
        m_tables[i].whole = f.walkTree(m_tables[i].rootPage, [&](const StoredRow &row) {
            // For an unknown table, the widest row seen becomes its column count, used below to
            // place leaves no tree reached.
            if (!known)
                columns[i] = std::max(columns[i], int(row.values.size()));
            give(i, row);
        });
    }

    // Leaves no tree reached: their parents, where those still read, lead
    // to their table.
    QHash<quint32, quint32> parentOf;
    // Maps every child page to its interior parent across the whole file, including parents no
    // walk reached.
    for (quint32 number = 1; number <= f.pageCount; ++number) {
        const uchar *p = f.page(number);
        if (p == nullptr || p[File::headerOffset(number)] != kInteriorTablePage)
            continue;
        bool ignored = true;
        for (quint32 child : f.children(number, ignored))
            parentOf.insert(child, number);
    }
    for (quint32 number = 2; number <= f.pageCount; ++number) {
        const uchar *p = f.page(number);
        // Page 1 is skipped, and the type byte is at offset 0 because only page 1 has the file
        // header.
        if (p == nullptr || f.used.contains(number) || p[0] != kLeafTablePage)
            continue;
        QList<StoredRow> rows;
        // The leaf is marked used whether or not any of its cells read.
        f.readLeaf(number, [&rows](const StoredRow &row) { rows.append(row); });
        f.used.insert(number);
        if (rows.isEmpty())
            continue;
        quint32 top = number;
        QSet<quint32> path;
        // Climbs parent to parent; `path` stops the climb on a cycle.
        while (parentOf.contains(top) && !path.contains(top)) {
            path.insert(top);
            top = parentOf.value(top);
        }
        // When the top page is a known table's root, the rows go to that table.
        qsizetype table = tableOfRoot.value(top, -1);
        if (table < 0) {
            // Else the one table whose rows have as many columns.
            for (qsizetype i = 0; i < m_tables.size(); ++i) {
                if (columns[i] != rows.constFirst().values.size())
                    continue;
                if (table >= 0) {
                    table = -1;
                    break;
                }
                table = i;
            }
        }
        if (table >= 0)
            m_tables[table].whole = false; // its tree had lost this page
        for (const StoredRow &row : std::as_const(rows)) {
            if (table >= 0) {
                give(table, row);
            } else {
                // Rows with no table are counted and handed over with table -1.
                ++m_unplaced;
                take(-1, row);
            }
        }
    }
}

} // namespace songtao
