#pragma once
// A fresh state object of a subsystem, installed for the test object's lifetime; the one installed
// before it comes back after it, so a test may nest one inside its fixture's.
namespace sr::testing {

template <class State, void (*Install)(State*), State* (*Installed)()> class Fresh {
public:
    Fresh() : m_before(Installed()) { Install(&m_state); }
    ~Fresh() { Install(m_before); }
    Fresh(const Fresh&) = delete;
    Fresh& operator=(const Fresh&) = delete;
    State& operator*() { return m_state; }
    State* operator->() { return &m_state; }

private:
    State* m_before;
    State m_state;
};

} // namespace sr::testing
