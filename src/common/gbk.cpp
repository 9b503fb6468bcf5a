/*
 * Converts text to and from GB18030 bytes, skipping the converter when all is ASCII, and walks or
 * checks bytes by GB18030's layout: an ASCII byte stands alone, a lead 0x81–0xFE with a trail
 * 0x40–0xFE other than 0x7F makes two bytes, and lead, digit, lead, digit makes four.
 * gbkCharLength only steps over bytes; invalidGb18030At also refuses four-byte codes naming no
 * character.
 */
#include "common/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace songtao {
namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QByteArray toGbk(QStringView text)
{
    // Most values (book numbers, card numbers, dates) are plain ASCII; they
    // skip the converter, which matters when a list of 100,000 rows is read.
    if (isAscii(text))
        return text.toLatin1();
    // thread_local gives each thread its own encoder; Stateless makes each call start afresh,
    // carrying nothing from the call before.
    thread_local QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString fromGbk(QByteArrayView bytes)
{
    // ASCII bytes read the same in Latin-1 and GB18030, so this gives what the decoder would.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    thread_local QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

qsizetype gbkCharLength(QByteArrayView bytes, qsizetype at)
{
    const auto byteAt = [&](qsizetype i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    const qsizetype left = bytes.size() - at;
    const unsigned lead = byteAt(at);
    // `at` must lie inside `bytes`; 0x80, 0xFF and a lead on the last byte count as one.
    if (lead < 0x81 || lead == 0xFF || left < 2)
        return 1;
    const unsigned second = byteAt(at + 1);
    if (second >= 0x30 && second <= 0x39) {
        // A digit trail announces four bytes: 81 30 81 30 gives 4, but 81 30 41 gives 1.
        if (left >= 4 && byteAt(at + 2) >= 0x81 && byteAt(at + 2) <= 0xFE && byteAt(at + 3) >= 0x30
            && byteAt(at + 3) <= 0x39)
            return 4;
        return 1;
    }
    if (second >= 0x40 && second <= 0xFE && second != 0x7F)
        return 2;
    return 1;
}

qsizetype invalidGb18030At(QByteArrayView bytes)
{
    const auto byteAt = [&](qsizetype i) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
    };
    const auto inRange = [](unsigned byte, unsigned low, unsigned high) {
        return byte >= low && byte <= high;
    };
    // The four-byte codes that stand for a character: the rest of the basic
    // plane (up to 8431A439) and the supplementary planes (90308130 to
    // E3329A35), counted as the standard counts them.
    constexpr qint64 kLastBasic = 39419;
    constexpr qint64 kFirstSupplementary = 189000;
    constexpr qint64 kLastSupplementary = kFirstSupplementary + 0xFFFFF;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const unsigned lead = byteAt(at);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if (!inRange(lead, 0x81, 0xFE) || at + 1 >= bytes.size())
            return at;
        const unsigned second = byteAt(at + 1);
        if (inRange(second, 0x30, 0x39)) {
            if (at + 3 >= bytes.size() || !inRange(byteAt(at + 2), 0x81, 0xFE)
                || !inRange(byteAt(at + 3), 0x30, 0x39))
                return at;
            // Numbers four-byte codes from 81308130 as 0: 8431A439 gives ((3×10+1)×126+35)×10+9 =
            // 39419, kLastBasic, and 90308130 gives 189000.
            const qint64 index =
                ((qint64(lead - 0x81) * 10 + (second - 0x30)) * 126 + (byteAt(at + 2) - 0x81)) * 10
                + (byteAt(at + 3) - 0x30);
            // Codes between the two spans or past the last one name no character.
            if (index > kLastBasic && (index < kFirstSupplementary || index > kLastSupplementary))
                return at;
            at += 4;
            continue;
        }
        if (!inRange(second, 0x40, 0xFE) || second == 0x7F)
            return at;
        at += 2;
    }
    return -1;
}

} // namespace songtao
