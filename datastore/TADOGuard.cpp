// The message of an exception caught by the data-access layer's guard.
#include "datastore/TADOGuard.h"

#include "platform/ClassLibraryErrors.h"

#include <exception>
#include <new>

QString CurrentDataError()
{
    try {
        throw;
    } catch (const Exception &error) {
        return error.Message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}
