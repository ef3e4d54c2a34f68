// Recording and scripted answering of dialogs for tests.
#include "platform/ScriptedDialogs.h"

namespace platform
{

// Plays the user for code that opens dialogs: each call is appended to m_calls, then takes its
// answer from the front of the queue for its kind of dialog. The queues are independent, so the
// order matters within one kind and not between kinds. A test fills the queues first, runs the
// code, then reads back Messages, Waits and the count of unanswered calls.
QStringList ScriptedDialogs::Messages() const
{
    QStringList texts;
    for (const Call &call : m_calls)
        if (call.kind == Kind::Message)
            texts << call.text;
    return texts;
}

QStringList ScriptedDialogs::Waits() const
{
    QStringList reasons;
    for (const Call &call : m_calls)
        if (call.kind == Kind::Wait)
            reasons << call.text;
    return reasons;
}

void ScriptedDialogs::BeginWait(const QString &reason)
{
    // The reason goes into the text field, where Waits looks for it.
    m_calls.push_back({Kind::Wait, QString(), reason, MessageIcon::None, DialogButtons::Ok, false, {}});
    m_waiting = true;
}

// The wait is a flag and not a counter: after two BeginWait calls, one EndWait ends the waiting.
void ScriptedDialogs::EndWait()
{
    m_waiting = false;
}

// Drops unused answers as well as the record, so nothing scripted for one part of a test answers a
// dialog of the next.
void ScriptedDialogs::Clear()
{
    m_calls.clear();
    m_questions.clear();
    m_inputs.clear();
    m_files.clear();
    m_saves.clear();
    m_unanswered = 0;
    m_waiting = false;
}

void ScriptedDialogs::ShowMessage(const QString &text, MessageIcon icon, const QString &caption)
{
    m_calls.push_back({Kind::Message, caption, text, icon, DialogButtons::Ok, false, {}});
}

DialogAnswer ScriptedDialogs::AskQuestion(const QString &text, DialogButtons buttons, MessageIcon icon,
                                          const QString &caption)
{
    m_calls.push_back({Kind::Question, caption, text, icon, buttons, false, {}});
    // With one answer queued and two Yes/No questions asked, the first gets that answer and the
    // second gets No and raises m_unanswered to 1.
    if (m_questions.empty()) {
        ++m_unanswered;
        return buttons == DialogButtons::YesNo ? DialogAnswer::No : DialogAnswer::Cancel;
    }
    DialogAnswer answer = m_questions.front();
    m_questions.pop_front();
    return answer;
}

// The default text is neither recorded nor returned.
std::optional<QString> ScriptedDialogs::InputText(const QString &caption, const QString &prompt,
                                                  const QString &, bool hidden)
{
    m_calls.push_back({Kind::Input, caption, prompt, MessageIcon::None, DialogButtons::OkCancel, hidden, {}});
    if (m_inputs.empty()) {
        ++m_unanswered;
        return std::nullopt;
    }
    // An empty optional in the queue is a scripted cancel: it is consumed like an answer but not
    // counted as unanswered. An empty string is an answer.
    const bool given = m_inputs.front().has_value();
    const QString text = given ? *m_inputs.front() : QString();
    m_inputs.pop_front();
    if (!given)
        return std::nullopt;
    return text;
}

std::optional<QString> ScriptedDialogs::OpenFileName(const FileOpenRequest &request)
{
    // The filter goes into the text field; the whole request is kept too.
    m_calls.push_back({Kind::OpenFile, request.title, request.filter, MessageIcon::None,
                       DialogButtons::OkCancel, false, request});
    if (m_files.empty()) {
        ++m_unanswered;
        return std::nullopt;
    }
    const bool given = m_files.front().has_value();
    const QString text = given ? *m_files.front() : QString();
    m_files.pop_front();
    if (!given)
        return std::nullopt;
    return text;
}

std::optional<FileSaveAnswer> ScriptedDialogs::SaveFileName(const FileSaveRequest &request)
{
    Call call{
        Kind::SaveFile, request.title, request.filter, MessageIcon::None, DialogButtons::OkCancel, false, {},
        request};
    m_calls.push_back(call);
    if (m_saves.empty()) {
        ++m_unanswered;
        return std::nullopt;
    }
    const bool given = m_saves.front().has_value();
    const FileSaveAnswer answer = given ? *m_saves.front() : FileSaveAnswer{};
    m_saves.pop_front();
    if (!given)
        return std::nullopt;
    return answer;
}

} // namespace platform
