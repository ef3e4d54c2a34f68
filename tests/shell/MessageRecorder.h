// Records what the shell shows in its plain message box instead of showing it, for as long as it lives.
#pragma once

#include "GuardedCall.h"

#include <QStringList>

class MessageRecorder
{
public:
    MessageRecorder() : m_previous(SetPlainMessageSink([this](const QString &text) { shown.append(text); }))
    {
    }
    ~MessageRecorder() { SetPlainMessageSink(m_previous); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QStringList shown;

private:
    PlainMessageSink m_previous;
};
