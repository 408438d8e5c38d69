#pragma once
// The value an interface member holds until the program binds it: a call does nothing and answers the
// empty value. Unit tests run a subsystem on it; the program's assembly replaces every one, and its test
// finds any left (IsUnbound).
//
// Thread contract: none of its own.
#include <functional>
#include <type_traits>

namespace sr {

template <class R, class... A> R Unbound(A...) {
    if constexpr (!std::is_void_v<R>)
        return R{};
}

template <class R, class... A> bool IsUnbound(const std::function<R(A...)>& f) {
    if (!f)
        return true;
    auto* target = f.template target<R (*)(A...)>();
    return target && *target == &Unbound<R, A...>;
}

// Sets each member to the unbound value of its own type.
template <class R, class... A> void SetUnbound(std::function<R(A...)>& f) {
    f = &Unbound<R, A...>;
}
template <class... F> void SetUnbound(F&... members) {
    (SetUnbound(members), ...);
}

} // namespace sr
