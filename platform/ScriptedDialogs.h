// Test double of the dialog interface: records every call and answers questions, input boxes and
// file-open dialogs from scripted answers in order. A call without a scripted answer gets the cancelling
// answer and is counted, so a test sees a dialog it did not expect.
#pragma once

#include "platform/UserDialogs.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace platform
{

class ScriptedDialogs : public UserDialogs
{
public:
    enum class Kind { Message, Question, Input, OpenFile, SaveFile, Wait };
    struct Call {
        Kind kind;
        QString caption;
        QString text; // message, question or prompt
        MessageIcon icon = MessageIcon::None;
        DialogButtons buttons = DialogButtons::Ok;
        bool hidden = false;
        FileOpenRequest file;
        FileSaveRequest save = {};
    };

    void AnswerQuestion(DialogAnswer answer) { m_questions.push_back(answer); }
    void AnswerInput(std::optional<QString> answer) { m_inputs.push_back(std::move(answer)); }
    void AnswerOpenFile(std::optional<QString> answer) { m_files.push_back(std::move(answer)); }
    void AnswerSaveFile(std::optional<FileSaveAnswer> answer) { m_saves.push_back(std::move(answer)); }

    const std::vector<Call> &Calls() const { return m_calls; }
    QStringList Messages() const; // texts of the message boxes, in order
    QStringList Waits() const;    // reasons of the waits shown, in order
    bool Waiting() const { return m_waiting; }
    int Unanswered() const { return m_unanswered; }
    void Clear();

    void ShowMessage(const QString &text, MessageIcon icon, const QString &caption) override;
    DialogAnswer AskQuestion(const QString &text, DialogButtons buttons, MessageIcon icon,
                             const QString &caption) override;
    std::optional<QString> InputText(const QString &caption, const QString &prompt,
                                     const QString &defaultText, bool hidden) override;
    std::optional<QString> OpenFileName(const FileOpenRequest &request) override;
    std::optional<FileSaveAnswer> SaveFileName(const FileSaveRequest &request) override;
    void BeginWait(const QString &reason) override;
    void EndWait() override;

private:
    std::vector<Call> m_calls;
    std::deque<DialogAnswer> m_questions;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<std::optional<QString>> m_files;
    std::deque<std::optional<FileSaveAnswer>> m_saves;
    int m_unanswered = 0;
    bool m_waiting = false;
};

} // namespace platform
