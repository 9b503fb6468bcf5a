/*
 * Answers tag and subfield lookups by scanning the fields in their stored order.
 */
#include "records/marcrecord.h"

namespace songtao {

bool MarcRecord::hasField(const QString &tag) const
{
    for (const MarcField &field : fields)
        if (field.tag == tag)
            return true;
    return false;
}

QString MarcRecord::subfield(const QString &tag, QChar code) const
{
    // A field of the tag that lacks the code does not end the search; the later fields of that tag
    // are tried.
    for (const MarcField &field : fields) {
        if (field.tag != tag)
            continue;
        for (const MarcSubfield &sub : field.subfields)
            if (sub.code == code)
                return sub.value;
    }
    return {};
}

} // namespace songtao
