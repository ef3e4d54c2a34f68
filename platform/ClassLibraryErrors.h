// The exception types of the class library that callers catch by name: every operation that "shows the
// exception's message" reads it through Message().
#pragma once

#include <QString>
#include <stdexcept>

class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString &message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// A text that is not a number, date or time of the expected form, or a date or time out of range.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};
