#pragma once

#include "circulation/reservations.h"

#include <QString>

#include <optional>

namespace songtao {

class Dialogs;

// "预约…" where the book is picked before its reader (the search results):
// asks for the card number, reserves the book's title for that reader under
// the same rules as every reservation, and says how it went. Nothing
// happens, and nothing is returned, when the question is cancelled or
// answered with nothing.
std::optional<ReservationOutcome> reserveWithCardAsked(Dialogs &dialogs, Reservations &reservations,
                                                       const QString &bookNumber,
                                                       const QString &title);

} // namespace songtao
