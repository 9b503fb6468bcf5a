#pragma once

#include "common/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace songtao::test {

// Dialogs that answer as the test says and remember everything shown.
class ScriptedDialogs final : public Dialogs
{
public:
    struct Shown
    {
        enum class Kind { Notice, Confirmation, FileChoice, Input };
        Kind kind;
        QString text;
        QString title;
        MessageIcon icon = MessageIcon::None;
        FileChoiceMode mode = FileChoiceMode::Open;
        bool cancelByDefault = false; // a confirmation whose default button is Cancel
    };

    void notify(const QString &text, const QString &title, MessageIcon icon) override;
    bool confirm(const QString &text, const QString &title) override;
    // Answered from the same script as confirm(), recorded as such.
    bool confirmCancelByDefault(const QString &text, const QString &title) override;
    QString chooseFile(FileChoiceMode mode, const QString &start) override;
    // Recorded as a confirmation whose text ends with the options, one a line.
    int choose(const QString &text, const QString &title, const QStringList &options) override;
    // Recorded with the offered text after the question, on a line of its own.
    std::optional<QString> inputText(const QString &text, const QString &title,
                                     const QString &initial) override;

    // Answers used in order; an unscripted confirmation is cancelled and an
    // unscripted file choice gives no file.
    void answerConfirmations(std::initializer_list<bool> answers);
    void answerFileChoices(std::initializer_list<QString> paths);
    // Unscripted choices close the box (-1).
    void answerChoices(std::initializer_list<int> answers);
    // Unscripted inputs are cancelled (nothing); so is a scripted nullopt.
    void answerInputs(std::initializer_list<std::optional<QString>> answers);

    // Called while a notice is shown, as if the librarian read it then.
    void onNotice(std::function<void(const Shown &)> hook) { m_noticeHook = std::move(hook); }

    const QList<Shown> &shown() const { return m_shown; }
    // The texts of all notices, in order.
    QStringList noticeTexts() const;
    // Where the last file choice started: a folder, or a suggested file in one.
    QString lastStart() const { return m_lastStart; }
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QQueue<bool> m_confirmations;
    QQueue<QString> m_files;
    QQueue<int> m_choices;
    QQueue<std::optional<QString>> m_inputs;
    QString m_lastStart;
    std::function<void(const Shown &)> m_noticeHook;
};

} // namespace songtao::test
