#pragma once

#include "printing/sheetlayout.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPagedPaintDevice;

namespace songtao {

class Database;

// What a book's label shows: its barcode, and the title and shelf under it.
struct BookLabel
{
    QString bookNumber;
    QString title;
    QString shelf;

    friend bool operator==(const BookLabel &, const BookLabel &) = default;
};

// What a reader's card shows.
struct ReaderCard
{
    QString name;
    QString className;
    QString cardNumber;

    friend bool operator==(const ReaderCard &, const ReaderCard &) = default;
};

// Book numbers as typed or scanned into a box: one per line, or separated
// by commas or semicolons (full-width ones too), blanks at their ends
// dropped; empty pieces are dropped, the order and any repeats are kept
// (two labels for one book are asked for on purpose).
QStringList bookNumbersIn(const QString &text);

// The books of `numbers`, in that order, ready for labels. `unknown` lists
// the numbers no book has, `unprintable` those Code 128 cannot carry;
// `readFailed` says the catalogue could not be read at all.
struct LabelBooks
{
    QList<BookLabel> labels;
    QStringList unknown;
    QStringList unprintable;
    bool readFailed = false;
};
LabelBooks booksForLabels(Database &database, const QStringList &numbers);

// The classes of the reader register, each once, in school-year order
// (compareClasses: "初一(2)班" before "初一(10)班"); nothing when it cannot
// be read.
std::optional<QStringList> readerClasses(Database &database);

// The readers of one class (exactly that 班别), in register order, ready for
// cards; `unprintable` lists card numbers Code 128 cannot carry.
struct ClassCards
{
    QList<ReaderCard> cards;
    QStringList unprintable;
    bool readFailed = false;
};
ClassCards cardsOfClass(Database &database, const QString &className);

// The texts a refusal shows, for the page and the command line alike.
QString unknownBooksText(const QStringList &numbers);
// Said when the other books of a list are printed without these: a box
// names the first 20, the command line (`everyOne`) all of them.
QString unknownBooksLeftOutText(const QStringList &numbers, bool everyOne = false);
QString unprintableCodesText(const QStringList &codes);

// Draws the labels on A4 pages of `device`, the first at cell `start` of
// the first sheet. The device is set to A4 without margins; a printer
// should be in full-page mode, so that the sheet's margins are measured
// from the paper's edge.
void paintLabels(QPagedPaintDevice &device, const QList<BookLabel> &labels, const SheetGrid &grid,
                 int start);
// Draws the cards, `perPage` (8 or 10) to an A4 page, with cutting lines.
void paintCards(QPagedPaintDevice &device, const QList<ReaderCard> &cards,
                const QString &schoolName, int perPage);

// Makes a PDF by `paint` and puts it at `path` whole or not at all: a
// failed write leaves an earlier file of that name as it was.
bool writePdf(const QString &path, const QString &title,
              const std::function<void(QPagedPaintDevice &)> &paint);

} // namespace songtao
