#pragma once
// A test's implementation of an upward interface, installed for the test object's lifetime.
namespace sr::testing {

template <class Interface, void (*Install)(Interface*)> class Installing : public Interface {
public:
    Installing() { Install(this); }
    ~Installing() override { Install(nullptr); }
    Installing(const Installing&) = delete;
    Installing& operator=(const Installing&) = delete;
};

} // namespace sr::testing
