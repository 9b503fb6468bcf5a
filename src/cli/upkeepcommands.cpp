// Keeping the data right: a reader's details, the new school year, one book.
#include "catalogue/bookedit.h"
#include "cli/command.h"
#include "cli/commandrun.h"
#include "cli/tsv.h"
#include "readers/readeredit.h"
#include "readers/schoolyear.h"
#include "records/isbn.h"
#include "store/bookstable.h"
#include "store/readerstable.h"
#include "store/schema.h"

#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace songtao::cli {
namespace {

// add-book's options, one per column of 图书数据 in its order.
struct BookOption
{
    // Plain char16_t pointers keep the table constexpr; QString is built only when it is used.
    const char16_t *name;
    const char16_t *description;
};
// The order must follow the BookField columns, because fieldIndex looks values up by position in
// the list built from this table.
constexpr BookOption kBookOptions[kBookFieldCount] = {
    {u"barcode", u"条形码"},      {u"number", u"图书编号（必填）"},
    {u"class-number", u"分类号"}, {u"category", u"图书类别"},
    {u"copy", u"复本号"},         {u"title", u"书名"},
    {u"author", u"著译者"},       {u"publisher", u"出版处"},
    {u"pages", u"页数"},          {u"format", u"开本"},
    {u"edition-date", u"版期"},   {u"edition", u"版次"},
    {u"price", u"单价"},          {u"shelf", u"书架名称"},
    {u"received", u"入库时间"},   {u"lent-flag", u"是否借出"},
};

int addBookCommand(CommandRun &run)
{
    QStringList values;
    // One value per column in table order; an option that was not given contributes whatever
    // run.value returns for it.
    for (const BookOption &option : kBookOptions)
        values << run.value(QString::fromUtf16(option.name));
    // The book number is required and is checked before the ISBN and before the library is opened.
    if (values.at(fieldIndex(BookField::BookNumber)).isEmpty())
        return run.usage(u"请用 --number 给出图书编号"_s);
    const IsbnCheck isbn = checkIsbn(values.at(fieldIndex(BookField::Barcode)));
    // A barcode that is a bad ISBN is refused unless --allow-bad-isbn is set; a barcode that is
    // not an ISBN at all passes this check.
    if (isbn.isBadIsbn() && !run.isSet(u"allow-bad-isbn"_s))
        return run.refused(badIsbnMessage(isbn.stored) + u"；确需保存时加上 --allow-bad-isbn"_s);
    // The checked form isbn.stored replaces the typed barcode, even when a bad ISBN is allowed.
    values[fieldIndex(BookField::Barcode)] = isbn.stored;
    if (!run.openLibrary())
        return kDataFault;
    const BookEditOutcome outcome =
        addBook(run.database(), values, run.isSet(u"allow-duplicate"_s));
    switch (outcome.result) {
    case BookEditResult::Done:
        run.err() << outcome.message << u'\n';
        return kDone;
    case BookEditResult::NumberExists:
        // The refusal names the clashing number and the option that would allow it.
        return run.refused(u"图书编号 "_s + values.at(fieldIndex(BookField::BookNumber))
                           + u" 已有图书使用；确需重复时加上 --allow-duplicate"_s);
    case BookEditResult::WriteFailed:
        return run.dataFault(outcome.message);
    // Every other result is a refusal carrying addBook's own message.
    default:
        return run.refused(outcome.message);
    }
}

QList<CommandOption> addBookOptions()
{
    // Options appear in column order, each taking TEXT, followed by the two flags that take no
    // value.
    QList<CommandOption> options;
    for (const BookOption &option : kBookOptions)
        options.append(
            {QString::fromUtf16(option.name), u"TEXT"_s, QString::fromUtf16(option.description)});
    options.append({u"allow-duplicate"_s, {}, u"图书编号已有图书使用时仍然添加"_s});
    options.append({u"allow-bad-isbn"_s, {}, u"条形码是校验位不对的 ISBN 时仍然添加"_s});
    return options;
}

// Class and name may be given alone; what is not given stays as it is.
int editReaderCommand(CommandRun &run)
{
    // The positional is the reader's current card; --card is the new one.
    const QString card = run.positional(0);
    if (!run.isSet(u"class"_s) && !run.isSet(u"name"_s) && !run.isSet(u"card"_s))
        return run.usage(u"请至少给出 --class、--name 或 --card 中的一项"_s);
    if (!run.openLibrary())
        return kDataFault;
    // What is not given is read under the write lock: a value read here
    // first could write back what another program changed meanwhile.
    const auto given = [&run](const QString &option) -> std::optional<QString> {
        if (!run.isSet(option))
            return std::nullopt;
        return run.value(option);
    };
    const ReaderEditOutcome outcome =
        editReader(run.database(), card,
                   ReaderChange{given(u"class"_s), given(u"name"_s), given(u"card"_s), {}, {}});
    switch (outcome.result) {
    case ReaderEditResult::Changed:
    // Unchanged counts as success, and its message goes to standard error.
    case ReaderEditResult::Unchanged:
        run.err() << outcome.message << u'\n';
        return kDone;
    case ReaderEditResult::WriteFailed:
        return run.dataFault(outcome.message);
    default:
        return run.refused(outcome.message);
    }
}

int promote(CommandRun &run)
{
    const bool apply = run.isSet(u"apply"_s);
    const bool deleteGraduated = run.isSet(u"delete-graduates"_s);
    // Checked before the library is opened, so the misuse never touches the data.
    if (deleteGraduated && !apply)
        return run.usage(u"--delete-graduates 只能与 --apply 一起使用"_s);
    if (!run.openLibrary())
        return kDataFault;
    // nullopt means the readers could not be read.
    const std::optional<QList<ClassMove>> plan = planSchoolYear(run.database());
    if (!plan)
        return run.dataFault(u"读取读者数据失败"_s);

    TsvWriter table(run.out());
    table.row({u"原班别"_s, u"新班别"_s, u"人数"_s, u"在借数量"_s});
    QStringList unknown;
    for (const ClassMove &move : *plan) {
        table.row(
            {move.from, move.to, QString::number(move.readers), QString::number(move.booksOut)});
        // Unrecognised classes still get a table row, with the new class taken from the plan, and
        // are also listed on standard error.
        if (!move.recognised)
            unknown << move.from;
    }
    if (!unknown.isEmpty())
        run.err() << u"以下班别不符合已知的命名规则，保持不变："_s << unknown.join(u"、"_s)
                  << u'\n';
    // Without --apply the command only prints the plan.
    if (!apply)
        return kDone;

    // The plan just printed is applied.
    const SchoolYearOutcome outcome = applySchoolYear(run.session(), run.clock(), *plan);
    switch (outcome.result) {
    case SchoolYearResult::Applied:
        break;
    case SchoolYearResult::NothingToChange:
        run.err() << outcome.message << u'\n';
        return kDone;
    case SchoolYearResult::EmptyClass:
    case SchoolYearResult::ForbiddenClass:
    case SchoolYearResult::Stale:
        return run.refused(outcome.message);
    case SchoolYearResult::BackupFailed:
    case SchoolYearResult::WriteFailed:
        return run.dataFault(outcome.message);
    }
    // On success the backup path goes to standard error, as the option's help text says.
    run.err() << outcome.backupPath << u'\n';
    if (!deleteGraduated)
        return kDone;
    // Graduates are deleted only after the school year was applied and only with
    // --delete-graduates.
    const GraduatesOutcome graduates = deleteGraduates(run.database());
    if (!graduates.done)
        return run.dataFault(graduates.message);
    run.err() << graduates.message << u'\n';
    return kDone;
}

} // namespace

QList<Command> upkeepCommands()
{
    // add-book and promote take no positionals; all of add-book's values come from options.
    return {
        {u"edit-reader"_s,
         u"CARD"_s,
         u"修改读者的班别、姓名；借书证号只在该读者没有未还图书时可改"_s,
         {{u"class"_s, u"C"_s, u"新的班别"_s},
          {u"name"_s, u"N"_s, u"新的姓名"_s},
          {u"card"_s, u"CARD"_s, u"新的借书证号"_s}},
         1,
         editReaderCommand},
        {u"add-book"_s,
         {},
         u"添加一本图书：--number 必填，其余各列可选；任何一列都不能含“|”或“,”"_s,
         addBookOptions(),
         0,
         addBookCommand},
        {u"promote"_s,
         {},
         u"新学年：列出各班升级后的班别（原班别、新班别、人数、在借数量）"_s,
         {{u"apply"_s, {}, u"先备份，再按列出的方案更改班别；备份文件的路径写在标准错误上"_s},
          {u"delete-graduates"_s,
           {},
           u"随后删除没有未还图书的毕业读者（须与 --apply 一起使用）"_s}},
         0,
         promote},
    };
}

} // namespace songtao::cli
