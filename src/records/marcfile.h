#pragma once

#include "records/marcrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace songtao {

// The character set of a file's texts. ISO 2709 carries none that every
// supplier sets, so it is told from the bytes (valid UTF-8 throughout, or
// else GB18030, which reads every GBK byte pair) unless the librarian names
// it; MARCXML says its own in the XML declaration.
enum class MarcEncoding { Detect, Utf8, Gb18030 };

// The bounds a file must keep to: beyond them it is refused whole, so that
// a hostile file costs neither the memory nor the time it asks for.
inline constexpr qint64 kMaxMarcFileBytes = 512LL * 1024 * 1024;
inline constexpr int kMaxMarcRecords = 1'000'000;

struct MarcReading
{
    QList<MarcRecord> records; // empty when they were given to a MarcRecordSink
    int recordCount = 0;
    // Why the file was refused whole (nothing read from it is to be used):
    // a damaged record (named by its number), no record at all, too many.
    QString refusal;
    bool isXml = false;
    MarcEncoding encoding = MarcEncoding::Detect; // what was read: Utf8 or Gb18030
};

// Reads ISO 2709 (one record after another) or MARCXML (a collection or one
// record), whichever the bytes are, through YAZ. A record YAZ reads only
// with a complaint (a length or a directory entry pointing past its end, a
// truncated last record) refuses the file: the rest of a damaged delivery
// is not to be trusted either.
MarcReading readMarc(const QByteArray &bytes, MarcEncoding encoding);

// The same, each record given to `take` as soon as it is read instead of
// kept (a large delivery is turned into rows without holding every record
// beside them). When the reading comes back refused, whatever was given is
// to be dropped.
using MarcRecordSink = std::function<void(MarcRecord &&record)>;
MarcReading readMarc(const QByteArray &bytes, MarcEncoding encoding, const MarcRecordSink &take);

// Writes the records as ISO 2709, or MARCXML with `xml`, in UTF-8 or
// GB18030 (Detect writes UTF-8), through YAZ: the leader's lengths, base
// address and directory are YAZ's. Leader/09 is set to "a" for UTF-8 and
// left blank otherwise (YAZ marks every record Unicode when writing XML).
// Nothing when YAZ refuses a record.
std::optional<QByteArray> writeMarc(const QList<MarcRecord> &records, bool xml,
                                    MarcEncoding encoding);

} // namespace songtao
