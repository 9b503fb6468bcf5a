/*
 * Implements the dialog interface for tests: each call appends a Shown record and takes its answer
 * from the front of a queue for its kind, which the answer methods fill. When that queue is empty,
 * the call gives a cancelling answer. clear() empties only the records, and queued answers stay.
 */
#include "support/scripteddialogs.h"

namespace songtao::test {

void ScriptedDialogs::notify(const QString &text, const QString &title, MessageIcon icon)
{
    m_shown.append({Shown::Kind::Notice, text, title, icon, FileChoiceMode::Open, false});
    // The hook runs after the record is appended, so the notice it receives is the last shown
    // entry.
    if (m_noticeHook)
        m_noticeHook(m_shown.constLast());
}

bool ScriptedDialogs::confirm(const QString &text, const QString &title)
{
    m_shown.append(
        {Shown::Kind::Confirmation, text, title, MessageIcon::None, FileChoiceMode::Open, false});
    // An empty queue reads as cancelled, so the code under test takes its refusing path.
    return !m_confirmations.isEmpty() && m_confirmations.dequeue();
}

bool ScriptedDialogs::confirmCancelByDefault(const QString &text, const QString &title)
{
    const bool answer = confirm(text, title);
    // confirm() has just appended its record, so last() is the one to mark.
    m_shown.last().cancelByDefault = true;
    return answer;
}

QString ScriptedDialogs::chooseFile(FileChoiceMode mode, const QString &start)
{
    m_lastStart = start;
    m_shown.append({Shown::Kind::FileChoice, {}, {}, MessageIcon::None, mode, false});
    // The start is kept even when no file is scripted, so a test can check where the choice began.
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

int ScriptedDialogs::choose(const QString &text, const QString &title, const QStringList &options)
{
    // Joining the options with newlines lets a test check the question and the offered options in
    // one text.
    m_shown.append({Shown::Kind::Confirmation, text + u'\n' + options.join(u'\n'), title,
                    MessageIcon::None, FileChoiceMode::Open, false});
    // The scripted index is returned as given.
    return m_choices.isEmpty() ? -1 : m_choices.dequeue();
}

std::optional<QString> ScriptedDialogs::inputText(const QString &text, const QString &title,
                                                  const QString &initial)
{
    m_shown.append({Shown::Kind::Input, text + u'\n' + initial, title, MessageIcon::None,
                    FileChoiceMode::Open, false});
    return m_inputs.isEmpty() ? std::nullopt : m_inputs.dequeue();
}

void ScriptedDialogs::answerInputs(std::initializer_list<std::optional<QString>> answers)
{
    for (const std::optional<QString> &answer : answers)
        m_inputs.enqueue(answer);
}

void ScriptedDialogs::answerChoices(std::initializer_list<int> answers)
{
    for (int answer : answers)
        m_choices.enqueue(answer);
}

void ScriptedDialogs::answerConfirmations(std::initializer_list<bool> answers)
{
    for (bool answer : answers)
        m_confirmations.enqueue(answer);
}

void ScriptedDialogs::answerFileChoices(std::initializer_list<QString> paths)
{
    for (const QString &path : paths)
        m_files.enqueue(path);
}

// Filters the shared record list by kind, keeping the order shown.
QStringList ScriptedDialogs::noticeTexts() const
{
    QStringList texts;
    for (const Shown &shown : m_shown) {
        if (shown.kind == Shown::Kind::Notice)
            texts << shown.text;
    }
    return texts;
}

} // namespace songtao::test
