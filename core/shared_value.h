#pragma once
// A read-only view of a value that another subsystem owns, so that the value is kept once. The program
// binds each view to its owner when it is put together; an unbound view reads as the empty value.
//
// Thread contract: as the owner's value.
namespace sr {

template <class T> class SharedValue {
public:
    void bind(const T* owner) { m_owner = owner; }
    bool bound() const { return m_owner != nullptr; }
    const T& get() const {
        static const T kEmpty{};
        return m_owner ? *m_owner : kEmpty;
    }
    operator const T&() const { return get(); }
    template <class I> decltype(auto) operator[](I index) const { return get()[index]; }

private:
    const T* m_owner = nullptr;
};

} // namespace sr
