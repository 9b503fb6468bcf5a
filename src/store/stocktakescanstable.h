#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace songtao {

class Database;

// The scans of every stock-taking (盘点扫描: one row per scan, in the order
// scanned). Made with 盘点记录 when the first stock-taking starts.
inline const QString kStocktakeScansTable = QStringLiteral("盘点扫描");

struct StocktakeScanRecord
{
    QString code; // as scanned
    QString bookNumber; // the book it named; empty for a code that is no book
    QString kind; // the signal given at the scan
    QString scannedAt;
    QString cardNumber = {}; // who had the book out by the records at the scan; usually empty
};

// Every statement on 盘点扫描.
class StocktakeScansTable
{
public:
    explicit StocktakeScansTable(Database &database) : m_database(database) { }

    bool create();
    // The scans of one stock-taking in the order made; nothing when they
    // cannot be read.
    std::optional<QList<StocktakeScanRecord>> of(const QString &stocktakeId);
    bool insert(const QString &stocktakeId, const StocktakeScanRecord &scan);

private:
    Database &m_database;
};

} // namespace songtao
