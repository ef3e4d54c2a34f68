// The one place where an exception inside the data-access layer becomes the layer's answer: a method
// runs its body through GuardData, and whatever the body throws (the layer's own EDatabaseError and the
// class library's other errors, a std::bad_alloc or another std::exception from Qt or the standard
// library, or anything else) is handed as a message to the method's failure handler, which reports it,
// and the method answers its neutral value. Nothing leaves, not even from a failing report.
//
//   int TADOData::CreateDataSet(...)
//   {
//       return GuardData(-1, [&] { ...; return slot; }, ReportWith("TADOData::CreateDataSet: "));
//   }
// A catch clause that must undo work first (a rolled-back transaction) ends with
// ReportCurrentError(prefix), which reports CurrentDataError() in the same way.
#pragma once

#include <QString>

#include <type_traits>
#include <utility>

// To be called inside a catch block: the message of the exception being handled: Message() of the class
// library's errors, "Out of memory" for std::bad_alloc, what() of another std::exception, "Unknown
// exception" for anything else.
QString CurrentDataError();

// Runs body; when it throws, onFailure(message) runs (its own exceptions are swallowed) and the fallback
// is returned in place of body's result.
template <class R, class Body, class OnFailure>
R GuardData(R fallback, Body &&body, OnFailure &&onFailure) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        try {
            std::forward<OnFailure>(onFailure)(CurrentDataError());
        } catch (...) {
        }
        return fallback;
    }
}

// The same for a body that returns nothing.
template <class Body, class OnFailure> void GuardData(Body &&body, OnFailure &&onFailure) noexcept
{
    static_assert(std::is_void_v<std::invoke_result_t<Body>>, "give a fallback for a body with a result");
    try {
        std::forward<Body>(body)();
    } catch (...) {
        try {
            std::forward<OnFailure>(onFailure)(CurrentDataError());
        } catch (...) {
        }
    }
}
