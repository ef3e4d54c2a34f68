// Exception base with a Unicode message kept beside the byte text of std::runtime_error.
#include "platform/ClassLibraryErrors.h"

Exception::Exception(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{
}
