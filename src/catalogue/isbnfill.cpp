/*
 * Turns the book form's barcode into a catalogue-server question, and the servers' answer back
 * into form values. isbnQuestion decides whether to ask, lookUpIsbn asks, and fillFromAnswer picks
 * one hit and merges it into the form through filledFromRecord.
 */
#include "catalogue/isbnfill.h"

#include "common/dialogs.h"
#include "records/isbn.h"
#include "store/bookstable.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

bool looksUpOnEnter(const QStringList &values)
{
    const int barcode = fieldIndex(BookField::Barcode);
    for (int i = 0; i < values.size(); ++i)
        if (i != barcode && !values.at(i).trimmed().isEmpty())
            return false;
    const IsbnCheck check = checkIsbn(values.value(barcode));
    // A barcode shaped like an ISBN but with a wrong check digit does not start a lookup, so a
    // mistyped scan is not sent.
    return check.kind != IsbnKind::NotIsbn && check.checkDigitRight;
}

QStringList filledFromRecord(const QStringList &form, const QStringList &record)
{
    QStringList filled = form;
    // Padding to the field count lets a short form take every field the record has. A blank record
    // value leaves the form's value in place.
    filled.resize(kBookFieldCount);
    for (int i = 0; i < kBookFieldCount; ++i) {
        const bool librarysOwn =
            i == fieldIndex(BookField::BookNumber) || i == fieldIndex(BookField::Shelf);
        if (librarysOwn && !filled.at(i).trimmed().isEmpty())
            continue;
        if (!record.value(i).trimmed().isEmpty())
            filled[i] = record.value(i).trimmed();
    }
    const int barcode = fieldIndex(BookField::Barcode);
    // The barcode is rewritten last, from the form and not the record, so a server's ISBN never
    // replaces the one scanned.
    if (checkIsbn(form.value(barcode)).kind != IsbnKind::NotIsbn)
        filled[barcode] = checkIsbn(form.value(barcode)).stored;
    return filled;
}

QString hitLine(const QStringList &record)
{
    QStringList parts;
    for (const BookField field : {BookField::Title, BookField::Author, BookField::Publisher,
                                  BookField::Edition, BookField::Barcode}) {
        const QString value = record.value(fieldIndex(field)).trimmed();
        if (!value.isEmpty())
            parts << value;
    }
    return parts.join(u" / "_s);
}

IsbnQuestion isbnQuestion(const QStringList &form, const QList<LookupServer> &servers)
{
    const QString barcode = form.value(fieldIndex(BookField::Barcode)).trimmed();
    // The ISBN check comes before the server check, so a form without an ISBN reports that even
    // when no server is set up. Either refusal hands back the form unchanged.
    if (checkIsbn(barcode).kind == IsbnKind::NotIsbn)
        return {
            {}, {}, IsbnFill{IsbnFillResult::NotIsbn, form, u"请先在条形码中输入或扫描 ISBN"_s}};
    if (servers.isEmpty())
        return {{},
                {},
                IsbnFill{IsbnFillResult::NoServers, form,
                         u"还没有设置编目服务器：请在“数据维护”页的“编目服务器…”中设置"_s}};
    return {barcode, servers, std::nullopt};
}

IsbnFill fillFromAnswer(const QStringList &form, const IsbnQuestion &question,
                        const LookupOutcome &outcome, Dialogs &dialogs)
{
    // No answering server is told apart from an empty result, and the message lists each server's
    // failure on its own line.
    if (outcome.serversAnswered == 0)
        return {IsbnFillResult::NoAnswer, form,
                u"没有编目服务器应答：\n"_s + outcome.failures.join(u'\n')};
    if (outcome.books.isEmpty())
        return {IsbnFillResult::NotFound, form,
                u"编目服务器上没有 ISBN 为 "_s + question.isbn + u" 的记录"_s};
    int chosen = 0;
    if (outcome.books.size() > 1) {
        QStringList lines;
        for (const QStringList &book : outcome.books)
            lines << hitLine(book);
        chosen =
            dialogs.chooseItem(u"找到 %1 条记录，请选择一条填入表单："_s.arg(outcome.books.size()),
                               u"按ISBN查询"_s, lines);
        // Any index outside the hit list, such as a negative one from a closed chooser, counts as
        // cancelling and keeps the form as it was.
        if (chosen < 0 || chosen >= outcome.books.size())
            return {IsbnFillResult::Cancelled, form, {}};
    }
    return {IsbnFillResult::Filled, filledFromRecord(form, outcome.books.at(chosen)), {}};
}

IsbnFill fillByIsbn(const QStringList &form, const QList<LookupServer> &servers, Dialogs &dialogs,
                    int timeoutSeconds)
{
    const IsbnQuestion question = isbnQuestion(form, servers);
    if (question.refusal)
        return *question.refusal;
    return fillFromAnswer(form, question,
                          lookUpIsbn(question.isbn, question.servers, timeoutSeconds), dialogs);
}

} // namespace songtao
