#pragma once

#include "store/classrenamestable.h"
#include "store/readerrecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace songtao {

// Where the lendings of a reader whose class cannot be told are counted.
inline const QString kUnknownClass = QStringLiteral("未知班级");

// A lending's maker as the statistics count it: a reader of the register,
// or one known only by class and name.
struct Borrower
{
    QString className;
    QString name;
    qsizetype reader = -1; // place in the register; -1 when not registered

    friend bool operator==(const Borrower &, const Borrower &) = default;
};

// Tells who made each lending of 借阅报表. The report keeps 借阅者 as the
// reader's class, a space and the name on the day of lending, and every new
// school year renames the classes after it: the text is read through the
// renames made after its day to the classes of today, then matched against
// the register. A card number recorded with the lending (借阅读者) decides
// whenever it names a registered reader.
class LendingAttribution
{
public:
    // `renames` in the order they were made.
    LendingAttribution(const QList<ReaderRecord> &readers, const QList<ClassRename> &renames);

    // Lending days (as yyyymmdd) fall into eras: two days of one era are
    // followed through the same renames. Era 0 is before every rename.
    int eraOf(int day) const;
    int eraCount() const { return int(m_renameDays.size()) + 1; }

    // The maker of a lending of `era` with 借阅者 `borrower` and, when one was
    // recorded, its card: the card's registered reader; else the registered
    // reader of the text read through the renames; else, for a reader no
    // longer registered, the longest class the text begins with that is a
    // registered class once renamed (or that a rename moved), or else the
    // text up to its last space. A class that is empty or blank, or a text
    // with no class before a space, gives kUnknownClass.
    Borrower borrowerOf(const QString &borrower, int era, const QString &cardNumber = {}) const;

    // What a class of a lending of `era` is called today.
    QString classToday(const QString &className, int era) const;

private:
    Borrower registered(qsizetype reader) const;

    const QList<ReaderRecord> &m_readers;
    QHash<QString, qsizetype> m_byText; // class, space, name: first reader
    QHash<QString, qsizetype> m_byCard; // first reader of each card
    QSet<QString> m_classes;
    // The rename days in order, each once, and the renames of each new
    // school year (old class to new) in the order made, with the place of
    // its day among them.
    QList<int> m_renameDays;
    struct Batch
    {
        int dayIndex = 0;
        QHash<QString, QString> moves;
    };
    QList<Batch> m_batches;
    QSet<QString> m_renamedClasses; // every class a rename moved
};

} // namespace songtao
