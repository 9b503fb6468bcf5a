#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace songtao {

class Database;

// The table of stock-takings (盘点记录: one row per stock-taking, kept after
// it ends). Made when the first stock-taking starts.
inline const QString kStocktakesTable = QStringLiteral("盘点记录");

// A stock-taking as its row keeps it.
struct StocktakeRecord
{
    QString id; // 盘点编号, "1", "2", … in order of starting
    QStringList shelves; // the shelves taken; empty for the whole library
    QString startedAt;
    QString endedAt;
    QString state; // kStocktakeOpen, kStocktakeFinished or kStocktakeAbandoned
};

inline const QString kStocktakeOpen = QStringLiteral("进行中");
inline const QString kStocktakeFinished = QStringLiteral("已完成");
inline const QString kStocktakeAbandoned = QStringLiteral("已放弃");

// Every statement on 盘点记录.
class StocktakesTable
{
public:
    explicit StocktakesTable(Database &database) : m_database(database) { }

    // The stock-taking still open, if any; false when the table cannot be
    // read. A file without the table has none.
    bool findOpen(std::optional<StocktakeRecord> &found);
    // Adds an open stock-taking, making the table first if needed; its new
    // number in `id`.
    bool insertOpen(const QStringList &shelves, const QString &startedAt, QString &id);
    // Ends the stock-taking with this number.
    bool close(const QString &id, const QString &state, const QString &endedAt);

private:
    Database &m_database;
};

} // namespace songtao
