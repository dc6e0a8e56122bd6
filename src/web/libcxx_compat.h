#pragma once
// Emscripten 3.1.6 ships libc++ 13, which has no std::bit_cast yet; the
// compiler's builtin does the same. Included ahead of every source of the
// browser build only.
#include <version>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <type_traits>

namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
