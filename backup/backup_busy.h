#pragma once
// The one busy mark of backup, restore and purge: none of the three starts while another runs.
// User-interface thread only.

namespace sr::backup {

inline int BackupBusy = 0;

// Takes the mark for one run and gives it back on every way out, errors included.
class BusyRun {
public:
    BusyRun() : m_owned(BackupBusy == 0) {
        if (m_owned)
            BackupBusy = 1;
    }
    ~BusyRun() {
        if (m_owned)
            BackupBusy = 0;
    }
    BusyRun(const BusyRun&) = delete;
    BusyRun& operator=(const BusyRun&) = delete;
    // False when another run holds the mark: the caller does nothing.
    bool owned() const { return m_owned; }

private:
    bool m_owned;
};

} // namespace sr::backup
