// The translation records are packed, so a field's address may not carry its type's alignment; gtest's
// comparisons take their operands by reference, so the tests compare a copy of the field instead.
#pragma once

#include <type_traits>

namespace translate_test
{

template <class T> T Val(T field)
    requires(!std::is_pointer_v<T>) // an array field would decay and be compared by address
{
    return field;
}

} // namespace translate_test
