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

// A test's implementation of an upward link that a subsystem keeps in its state object: `Place` gives the
// link's member of the installed state, set to this object for its lifetime and given back after it.
template <class Interface, Interface*& (*Place)()> class Linking : public Interface {
public:
    Linking() : m_place(&Place()), m_before(*m_place) { *m_place = this; }
    ~Linking() override {
        if (*m_place == this)
            *m_place = m_before;
    }
    Linking(const Linking&) = delete;
    Linking& operator=(const Linking&) = delete;

private:
    Interface** m_place;
    Interface* m_before;
};

// A test's implementation `Impl` of an upward interface that a state object holds: put into the state
// installed when it is made (a test installs its own state first), over the link held before, which
// comes back after it unless that state is gone or another link took the place since.
template <class Interface, class State, State* (*Installed)(), Interface* State::*Member,
          class Impl = Interface>
class Holding : public Impl {
public:
    Holding() : m_state(Installed()), m_before(m_state != nullptr ? m_state->*Member : nullptr) {
        if (m_state != nullptr)
            m_state->*Member = this;
    }
    ~Holding() override {
        if (m_state != nullptr && Installed() == m_state && m_state->*Member == this)
            m_state->*Member = m_before;
    }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

private:
    State* m_state;
    Interface* m_before;
};

// The same for a state object the test hands in rather than installs: put into `state` when it is made, over
// the link held before, which comes back after it unless another link took the place since.
template <class Interface, class State, Interface* State::*Member, class Impl = Interface>
class HeldIn : public Impl {
public:
    explicit HeldIn(State& state) : m_state(state), m_before(state.*Member) { state.*Member = this; }
    ~HeldIn() override {
        if (m_state.*Member == this)
            m_state.*Member = m_before;
    }
    HeldIn(const HeldIn&) = delete;
    HeldIn& operator=(const HeldIn&) = delete;

private:
    State& m_state;
    Interface* m_before;
};

} // namespace sr::testing
