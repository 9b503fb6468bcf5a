#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct pg_result;

namespace songtao {

// One answer of the library server, owned: its rows stay readable until it
// is dropped, whatever the connection does meanwhile.
class ServerResult
{
public:
    ServerResult() = default;
    explicit ServerResult(pg_result *result) : m_result(result) { }
    ~ServerResult();
    ServerResult(ServerResult &&other) noexcept;
    ServerResult &operator=(ServerResult &&other) noexcept;
    ServerResult(const ServerResult &) = delete;
    ServerResult &operator=(const ServerResult &) = delete;

    // The statement ran (a command, or a query with its rows).
    bool succeeded() const;
    // A COPY FROM STDIN started: the server now takes its data.
    bool awaitsCopyData() const;
    // The five-character SQLSTATE of a failure ("55P03": a lock not had in
    // time); empty on success or when the connection itself failed.
    QByteArray errorCode() const;
    QByteArray errorMessage() const;
    // The command's tag ("COMMIT", "ROLLBACK", "INSERT 0 1").
    QByteArray commandTag() const;
    qint64 changedRows() const;

    int rowCount() const;
    int columnCount() const;
    QByteArray columnName(int column) const;
    // A value's bytes in the connection's client encoding; valid while this
    // result lives.
    QByteArrayView value(int row, int column) const;
    bool isNull(int row, int column) const;

private:
    pg_result *m_result = nullptr;
};

} // namespace songtao
