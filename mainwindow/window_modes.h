#pragma once
// The main window's three modes cycled by F11: normal, maximised, and full screen (maximised without a
// title bar), and the form-border object that takes the title bar off and puts it back.
class QWidget;

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {

struct GridState;

class CFormBorder {
public:
    void setClient(QWidget* window) { m_client = window; }
    QWidget* Client() const { return m_client; }
    bool Titlebar() const;
    // Takes the title bar off or puts it back; the window keeps its state and stays shown.
    void setTitlebar(bool present);

private:
    QWidget* m_client = nullptr;
};

// The main window's form-border object (frmMain holds it), replaced at every MainFS.
CFormBorder& formBorder();

// Applies FullScreen to the main window.
void MainFS(const config::Settings& s);
// One F11 step: normal -> maximised -> full screen -> normal; the settings dialog's box follows through
// `grid`'s actions.
void ChangeWindowMode(config::Settings& s, const GridState& grid);

} // namespace sr::mainwindow
