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

// An implementation of an upward interface installed for the object's lifetime over the one installed
// before, which comes back after it, so a test can put its own over a fixture's.
template <class Impl, class Interface, void (*Install)(Interface*), Interface* (*Installed)()>
class InstallingOver : public Impl {
public:
    InstallingOver() : m_before(Installed()) { Install(this); }
    ~InstallingOver() override {
        if (Installed() == this)
            Install(m_before);
    }
    InstallingOver(const InstallingOver&) = delete;
    InstallingOver& operator=(const InstallingOver&) = delete;

private:
    Interface* m_before;
};

} // namespace sr::testing
