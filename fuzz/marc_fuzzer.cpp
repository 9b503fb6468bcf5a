// Arbitrary bytes as a MARC file, as the import reads it: ISO 2709 or
// MARCXML through YAZ, in both encodings, whole and record by record (the
// two must agree), each record mapped to a book; a file read whole is
// written back in both formats and read again. A crash, a leak, a hang or
// a trap here is a fault.
#include "records/marcfile.h"
#include "records/marcmapping.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace songtao;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const MarcEncoding encoding : {MarcEncoding::Detect, MarcEncoding::Gb18030}) {
        const MarcReading reading = readMarc(bytes, encoding);
        // Given record by record (as the import takes them), the same
        // records and the same refusal.
        qsizetype given = 0;
        const MarcReading streamed =
            readMarc(bytes, encoding, [&given](MarcRecord &&) { ++given; });
        if (streamed.refusal != reading.refusal || !streamed.records.isEmpty()
            || (reading.refusal.isEmpty() && given != reading.records.size()))
            std::abort();
        if (!reading.refusal.isEmpty()) {
            if (!reading.records.isEmpty())
                std::abort(); // a refused file gives nothing to import
            continue;
        }
        QList<QStringList> books;
        for (const MarcRecord &record : reading.records)
            books.append(bookValuesFromMarc(record, marcFormatOf(record)));
        for (const MarcFormat format : {MarcFormat::Cnmarc, MarcFormat::Marc21}) {
            QList<MarcRecord> written;
            for (const QStringList &book : books)
                written.append(marcFromBookValues(book, format));
            for (const bool xml : {false, true}) {
                const std::optional<QByteArray> out = writeMarc(written, xml, MarcEncoding::Utf8);
                if (!out)
                    continue; // YAZ refused a record (a value it cannot hold)
                (void)readMarc(*out, MarcEncoding::Detect);
            }
        }
    }
    return 0;
}
