#pragma once

namespace songtao {

class Clock;
class Dialogs;
class Session;

// What the pages of the main window work with. One set for the whole run;
// a page keeps the references, never copies.
struct PageContext
{
    Session &session;
    Dialogs &dialogs;
    Clock &clock;
};

} // namespace songtao
