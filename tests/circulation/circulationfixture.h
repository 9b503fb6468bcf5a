#pragma once

#include "circulation/circulation.h"
#include "store/lendingreaderstable.h"
#include "store/schema.h"
#include "support/libraryfixture.h"

#include <functional>

namespace songtao::test {

// A small library: two readers, three books, one of them with "|" in its title.
class CirculationFixture : public LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        addReader(QStringLiteral("初一(3)班"), QStringLiteral("张 三"),
                  QStringLiteral("201409001"));
        addReader(QStringLiteral("初二(1)班"), QStringLiteral("李四"), QStringLiteral("201409002"));
        addBook(QStringLiteral("A00001"), QStringLiteral("红楼梦"));
        addBook(QStringLiteral("A00002"), QStringLiteral("西游记"));
        addBook(QStringLiteral("A00003"), QStringLiteral("甲|乙"));
    }

    // Everything the four tables (and the cards of the lendings) hold, for
    // before/after comparisons.
    QStringList allTables()
    {
        QStringList rows;
        for (const QString &table : {kReaderTable, kBookTable, kLentTable, kReportTable})
            rows << table << tableRows(table);
        if (database.tableExists(kLendingReadersTable))
            rows << kLendingReadersTable << tableRows(kLendingReadersTable);
        return rows;
    }

    // A write made to fail by a trigger ("BEFORE <event> ON <table>"), and
    // the message the operation must show for it.
    struct Fault
    {
        QString event;
        QString table;
        QString message;
    };

    // Runs `operation` once per fault, with that write failing: the message
    // is shown, no transaction stays open and all four tables are as before.
    void expectEachFaultChangesNothing(const QList<Fault> &faults,
                                       const std::function<void()> &operation)
    {
        for (const Fault &fault : faults) {
            const QStringList before = allTables();
            failWrites(fault.event, fault.table);
            dialogs.clear();
            operation();
            EXPECT_EQ(dialogs.noticeTexts(), QStringList{fault.message});
            EXPECT_FALSE(database.inTransaction());
            healWrites(fault.table);
            EXPECT_EQ(allTables(), before) << fault.message.toStdString();
        }
    }

    KeptCirculationView view;
    Circulation circulation{database, dialogs, clock, view};
};

} // namespace songtao::test
