#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// The numbers of the compound-file layout, shared by its reader and writer
// so that the two cannot drift apart. Offsets are in bytes from the start of
// the header or of a directory entry; all fields are little-endian.
namespace songtao::xls::cfb {

inline constexpr QByteArrayView kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// The header fills the first 512 bytes whatever the sector size; sector 0
// starts right after a 512-byte sector, so sector n is at (n + 1) * size.
inline constexpr int kHeaderSize = 512;
inline constexpr quint16 kMinorVersion = 0x003E;
inline constexpr quint16 kByteOrderMark = 0xFFFE;
// Version 3 files have 512-byte sectors, version 4 files 4096-byte ones.
inline constexpr quint16 kVersion3 = 3;
inline constexpr quint16 kVersion4 = 4;
inline constexpr quint16 kVersion3SectorShift = 9;
inline constexpr quint16 kVersion4SectorShift = 12;
inline constexpr int kVersion3SectorSize = 1 << kVersion3SectorShift;
inline constexpr quint16 kMiniSectorShift = 6;
inline constexpr int kMiniSectorSize = 1 << kMiniSectorShift;
// Streams shorter than this live in the mini stream.
inline constexpr quint32 kMiniStreamCutoff = 4096;
// The header lists the first 109 FAT sectors; DIFAT sectors list the rest.
inline constexpr int kHeaderDifatEntries = 109;

// Special sector numbers in the FAT and in chains.
inline constexpr quint32 kDifatSector = 0xFFFFFFFC;
inline constexpr quint32 kFatSector = 0xFFFFFFFD;
inline constexpr quint32 kEndOfChain = 0xFFFFFFFE;
inline constexpr quint32 kFreeSector = 0xFFFFFFFF;

namespace header {
inline constexpr int kMinorVersion = 24;
inline constexpr int kMajorVersion = 26;
inline constexpr int kByteOrder = 28;
inline constexpr int kSectorShift = 30;
inline constexpr int kMiniSectorShift = 32;
inline constexpr int kDirectorySectors = 40;
inline constexpr int kFatSectors = 44;
inline constexpr int kFirstDirectorySector = 48;
inline constexpr int kMiniStreamCutoff = 56;
inline constexpr int kFirstMiniFatSector = 60;
inline constexpr int kMiniFatSectors = 64;
inline constexpr int kFirstDifatSector = 68;
inline constexpr int kDifatSectors = 72;
inline constexpr int kDifat = 76;
} // namespace header

// Directory entries: 128 bytes each, linked into a tree by entry numbers.
inline constexpr int kEntrySize = 128;
inline constexpr quint32 kNoEntry = 0xFFFFFFFF;
// UTF-16 name with its terminating zero, at most 32 units.
inline constexpr int kEntryNameUnits = 32;
inline constexpr quint8 kStreamEntry = 2;
inline constexpr quint8 kRootEntry = 5;
inline constexpr quint8 kBlack = 1;

namespace entry {
inline constexpr int kName = 0;
inline constexpr int kNameBytes = 64;
inline constexpr int kType = 66;
inline constexpr int kColour = 67;
inline constexpr int kLeft = 68;
inline constexpr int kRight = 72;
inline constexpr int kChild = 76;
inline constexpr int kStartSector = 116;
inline constexpr int kSize = 120;
// The high half of the size; version 3 files leave it unused.
inline constexpr int kSizeHigh = 124;
} // namespace entry

} // namespace songtao::xls::cfb
