/*
 * Opens a ZIP archive held in a QByteArray through minizip's 64-bit callback interface, whose
 * callbacks read from a MemoryStream instead of a file. It walks the central directory once,
 * checking every entry and recording where each one lies. Entries are kept by name with their
 * directory position and stated sizes, so read() can jump straight to one, inflate it in chunks,
 * and compare the output with those sizes, the CRC and the ZipLimits. Each successful read adds to
 * a running total that later reads must stay under. The Handle owns both the stream and the
 * minizip handle and sits behind a unique_ptr, so the stream address given to minizip survives
 * moves of the ZipArchive.
 */
#include "workbook/ziparchive.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

namespace songtao::xlsx {
namespace {

// minizip reads through these callbacks from the bytes in memory: the file
// was read whole already (and capped) by readWorkbookFile.
struct MemoryStream
{
    QByteArray bytes;
    quint64 position = 0;
};

voidpf openMemory(voidpf opaque, const void *, int)
{
    return opaque;
}

uLong readMemory(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *memory = static_cast<MemoryStream *>(stream);
    const quint64 length = quint64(memory->bytes.size());
    // A position past the end gives zero available bytes, so a read there returns 0 and never
    // copies.
    const quint64 available = memory->position < length ? length - memory->position : 0;
    const quint64 count = std::min<quint64>(size, available);
    if (count > 0)
        std::memcpy(buffer, memory->bytes.constData() + memory->position, count);
    memory->position += count;
    return uLong(count);
}

uLong writeMemory(voidpf, voidpf, const void *, uLong)
{
    // The archive is only read: every write reports zero bytes written.
    return 0;
}

ZPOS64_T tellMemory(voidpf, voidpf stream)
{
    return static_cast<MemoryStream *>(stream)->position;
}

long seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *memory = static_cast<MemoryStream *>(stream);
    const quint64 length = quint64(memory->bytes.size());
    quint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = memory->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = length;
        break;
    default:
        return -1;
    }
    // Written so that base + offset cannot wrap. Example: length 100, base 90, offset 20 fails
    // because 90 > 100 - 20.
    if (offset > length || base > length - offset)
        return -1;
    memory->position = base + offset;
    return 0;
}

int closeMemory(voidpf, voidpf)
{
    return 0;
}

int errorMemory(voidpf, voidpf)
{
    return 0;
}

// A name that stays inside the archive: relative, forward slashes only,
// no "." or ".." step, no drive letter.
bool isSafeEntryName(const QString &name)
{
    // Refusing ':' anywhere rules out drive letters such as "C:".
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    const QStringList steps = name.split(u'/');
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString &step = steps[i];
        // Splitting "a/b/" gives "a", "b" and "", so only a trailing slash is allowed. "a//b" has
        // an empty step in the middle and is refused.
        if (step == u".." || step == u".")
            return false;
        // Only a folder entry may end in "/" (its last step is empty).
        if (step.isEmpty() && i + 1 != steps.size())
            return false;
    }
    return true;
}

} // namespace

struct ZipArchive::Handle
{
    MemoryStream stream;
    unzFile file = nullptr;
    ~Handle()
    {
        if (file)
            unzClose(file);
    }
};

ZipArchive::~ZipArchive() = default;
ZipArchive::ZipArchive(ZipArchive &&) noexcept = default;
ZipArchive &ZipArchive::operator=(ZipArchive &&) noexcept = default;

std::optional<ZipArchive> ZipArchive::open(QByteArray bytes, ZipLimits limits)
{
    ZipArchive archive;
    archive.m_limits = limits;
    archive.m_handle = std::make_unique<Handle>();
    Handle &handle = *archive.m_handle;
    handle.stream.bytes = std::move(bytes);
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openMemory;
    functions.zread_file = readMemory;
    functions.zwrite_file = writeMemory;
    functions.ztell64_file = tellMemory;
    functions.zseek64_file = seekMemory;
    functions.zclose_file = closeMemory;
    functions.zerror_file = errorMemory;
    functions.opaque = &handle.stream;
    // The file name is unused: openMemory returns the opaque pointer, which is &handle.stream, and
    // minizip passes it back to every callback as the stream.
    handle.file = unzOpen2_64("", &functions);
    if (!handle.file)
        return std::nullopt;

    unz_global_info64 global{};
    // The entry count is capped before anything is read per entry.
    if (unzGetGlobalInfo64(handle.file, &global) != UNZ_OK
        || global.number_entry > quint64(limits.maxEntries))
        return std::nullopt;
    int status = unzGoToFirstFile(handle.file);
    for (quint64 i = 0; i < global.number_entry; ++i) {
        if (status != UNZ_OK)
            return std::nullopt;
        unz_file_info64 info{};
        char name[1024];
        // A name that fills the buffer, or whose strlen differs from its stated length because it
        // holds a NUL byte, refuses the archive.
        if (unzGetCurrentFileInfo64(handle.file, &info, name, sizeof name, nullptr, 0, nullptr, 0)
                != UNZ_OK
            || info.size_filename >= sizeof name || std::strlen(name) != info.size_filename)
            return std::nullopt;
        const QString entryName = QString::fromUtf8(name, qsizetype(info.size_filename));
        // Bit 0 of the general-purpose flag marks an encrypted entry. Only stored (0) and deflated
        // entries can be inflated.
        const bool encrypted = info.flag & 1;
        const bool known = info.compression_method == 0 || info.compression_method == Z_DEFLATED;
        if (!isSafeEntryName(entryName) || encrypted || !known
            || archive.m_entries.contains(entryName))
            return std::nullopt;
        unz64_file_pos position{};
        if (unzGetFilePos64(handle.file, &position) != UNZ_OK)
            return std::nullopt;
        // The saved directory position lets read() go straight to this entry later without walking
        // the directory again.
        archive.m_entries.insert(entryName,
                                 {position.pos_in_zip_directory, position.num_of_file,
                                  info.compressed_size, info.uncompressed_size});
        // The status is checked at the top of the next pass. After the last entry the loop ends
        // before the end-of-list status is checked.
        status = unzGoToNextFile(handle.file);
    }
    return archive;
}

std::optional<QByteArray> ZipArchive::read(const QString &name)
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.cend() || name.endsWith(u'/'))
        return std::nullopt;
    const Entry &entry = *found;
    // m_inflated never exceeds totalInflated, because each success is checked against this
    // remainder first.
    const quint64 left = quint64(m_limits.totalInflated - m_inflated);
    if (entry.size > left)
        return std::nullopt;
    // Example with the defaults: an entry stated at 10 MiB divided by 200 gives 52428, so it needs
    // at least 52428 packed bytes. Entries up to 1 MiB skip this check.
    if (entry.size > quint64(m_limits.ratioFreeSize)
        && entry.size / quint64(m_limits.maxRatio) > entry.packedSize)
        return std::nullopt;

    unzFile file = m_handle->file;
    unz64_file_pos position{entry.directoryOffset, entry.entryNumber};
    if (unzGoToFilePos64(file, &position) != UNZ_OK || unzOpenCurrentFile(file) != UNZ_OK)
        return std::nullopt;
    // The stated size is the hostile file's word: inflate at most one byte
    // past it, and refuse any difference.
    constexpr int kChunk = 64 * 1024;
    QByteArray out;
    // Reserving one extra chunk above the stated size lets every resize in the loop stay within
    // this allocation.
    out.reserve(qsizetype(entry.size) + kChunk); // within the limits checked above
    bool ok = true;
    for (;;) {
        const qsizetype at = out.size();
        out.resize(at + kChunk);
        const int got = unzReadCurrentFile(file, out.data() + at, kChunk);
        if (got < 0) {
            ok = false;
            break;
        }
        out.resize(at + got);
        // Output beyond the stated size stops inflation right away, so a false small size cannot
        // grow the buffer further.
        if (quint64(out.size()) > entry.size) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
    }
    // Closing checks the CRC once the entry was read to its end.
    const int closed = unzCloseCurrentFile(file);
    // A short output, a CRC mismatch or a read error all give nothing. Only a successful read
    // counts toward the total.
    if (!ok || closed != UNZ_OK || quint64(out.size()) != entry.size)
        return std::nullopt;
    m_inflated += out.size();
    return out;
}

} // namespace songtao::xlsx
