#pragma once
// A fresh state object of a subsystem, installed for the test object's lifetime.
namespace sr::testing {

template <class State, void (*Install)(State*)> class Fresh {
public:
    Fresh() { Install(&m_state); }
    ~Fresh() { Install(nullptr); }
    Fresh(const Fresh&) = delete;
    Fresh& operator=(const Fresh&) = delete;
    State& operator*() { return m_state; }
    State* operator->() { return &m_state; }

private:
    State m_state;
};

} // namespace sr::testing
