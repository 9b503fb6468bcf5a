/*
 * Asks for the reserving reader's card, reserves the book's title for that reader, and reports the
 * outcome in one box whose icon marks success or not.
 */
#include "circulation/reserveprompt.h"

#include "common/dialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace songtao {

std::optional<ReservationOutcome> reserveWithCardAsked(Dialogs &dialogs, Reservations &reservations,
                                                       const QString &bookNumber,
                                                       const QString &title)
{
    // An empty title gives the box the plain title 预约.
    const QString boxTitle = title.isEmpty() ? u"预约"_s : u"预约《"_s + title + u"》"_s;
    const std::optional<QString> typed =
        dialogs.inputText(u"请输入或扫描预约读者的借书证号："_s, boxTitle);
    // A scanner ends the code with a newline or a space, which no card
    // number holds.
    const QString cardNumber = typed ? typed->trimmed() : QString();
    // A cancelled question and a blank answer both stop here before reserve is called.
    if (cardNumber.isEmpty())
        return std::nullopt;
    const ReservationOutcome outcome = reservations.reserve(cardNumber, bookNumber);
    dialogs.notify(outcome.message, kNoticeTitle,
                   outcome.result == ReservationResult::Done ? MessageIcon::Information
                                                             : MessageIcon::Warning);
    return outcome;
}

} // namespace songtao
