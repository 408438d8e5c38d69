#pragma once
// A window of the program. Its controls are found by name (any letter case) and array index, so texts and
// layouts can be filled by name; control-array elements are created and removed at run time. A window loads
// on first use (hidden) and runs its load handler exactly once; Unload ends it, and the next use loads a
// fresh one. Controls move between containers with setContainer (Qt's own reparenting is not seen by the name
// index). With KeyPreview on, the window sees every key before its controls and a handler that clears the key
// code keeps it from them. UI thread only.
#include <utility>

#include "platform/error/vb_error.h"
#include "platform/ui/control.h"
#include "platform/ui/event.h"
#include "platform/ui/menu.h"

#include <QEventLoop>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <set>
#include <type_traits>
#include <vector>

namespace sr::ui {

inline constexpr int vbModeless = 0;
inline constexpr int vbModal = 1;

// Why a window is being closed (the QueryUnload argument).
inline constexpr int vbFormControlMenu = 0;
inline constexpr int vbFormCode = 1;
inline constexpr int vbAppWindows = 2;

class Form : public Control<QWidget> {
public:
    explicit Form(const QString& name, QWidget* parent = nullptr);
    ~Form() override;

    // Runs Form_Load once; later calls do nothing.
    void Load();
    bool isLoaded() const { return m_loaded; }
    // Asks Form_QueryUnload and Form_Unload; unless one cancels, hides the window and deletes it soon after.
    // Returns false when cancelled.
    bool Unload(int mode = vbFormCode);
    bool isUnloading() const { return m_unloading; }

    // Loads if needed and shows. vbModal waits until the window is hidden (events keep running meanwhile).
    void Show(int modal = vbModeless, QWidget* owner = nullptr);
    // Hidden with the focus, the window gives it back to the window that had it when this one showed.
    void setVisible(bool v) override;
    // Whether hiding the window now hands the focus back so: it has the focus and that window is shown.
    bool GivesFocusBack() const;
    void Hide() { hide(); }
    // Hides the window once the window just shown over it has taken the focus: hidden with the focus, the
    // window manager would give it to another window for a moment. Without that focus the window hides
    // after a few seconds anyway.
    void HideWhenCovered();

    // A tool window with a title bar and no minimise or maximise box, whose size the user cannot change:
    // every size the program gives it becomes its fixed size.
    void setFixedToolWindow();
    // The keyboard reaches every button and box (RemCtrlFocus) and Tab passes over the controls the window
    // does not show; called by the window's load.
    void reachByKeyboard();

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& c) { setWindowTitle(c); }
    bool KeyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on);
    // Enter clicks btOK and Esc btCancel/btClose when no control took the key; a window that gives Enter a
    // meaning of its own turns this off.
    bool DialogKeys() const { return m_dialogKeys; }
    void setDialogKeys(bool on) { m_dialogKeys = on; }
    double ScaleWidth() const { return geometry::scaleWidth(this); }
    double ScaleHeight() const { return geometry::scaleHeight(this); }
    // 0 normal, 1 minimised, 2 maximised.
    int WindowState() const;
    void setWindowStateValue(int state);

    // Controls by name and index (index -1: a single control).
    QWidget* control(const QString& name, int index = -1) const;
    template <class T> T* get(const QString& name, int index = -1) const {
        return dynamic_cast<T*>(control(name, index));
    }
    // A control the caller cannot do without, found by a name it computes: missing or of another kind, it
    // ends the program naming it (a design fault, never a state the program can recover from).
    template <class T> T* need(const QString& name, int index = -1) const {
        T* c = get<T>(name, index);
        if (c == nullptr) [[unlikely]]
            noControl(name, index);
        return c;
    }
    // Every named control of the window, in tree order.
    std::vector<QWidget*> controls() const;
    // The indexes of a control array, ascending.
    std::vector<int> arrayIndexes(const QString& name) const;

    // Creates a control on this window (or in `container`), named, visible.
    template <class T> T* add(const QString& name, int index = -1, QWidget* container = nullptr) {
        T* c = new T(container ? container : this);
        nameControl(c, name, index);
        return c;
    }

    // Creates element `index` of a control array as a copy of its lowest element's design: same container,
    // place, size, font and colours, hidden. Error 360 when the element exists, 340 when the array does not.
    template <class T> T* loadElement(const QString& name, int index) {
        if (control(name, index))
            throw VbError(360, "Object already loaded");
        const std::vector<int> idx = arrayIndexes(name);
        T* model = idx.empty() ? nullptr : get<T>(name, idx.front());
        if (!model)
            throw VbError(340, "Control array element '" + std::to_string(index) + "' doesn't exist");
        T* c = new T(model->parentWidget());
        nameControl(c, name, index);
        copyCommonDesign(model, c);
        if constexpr (requires(T & a, const T& b) { a.copyDesign(b); })
            c->copyDesign(*model);
        c->hide();
        return c;
    }
    // Removes a run-time element of a control array.
    void unloadElement(const QString& name, int index);

    // The window's menus: top-level menus are items of this root (a top-level menu may stay invisible and
    // serve as a pop-up menu).
    MenuItem* menus() { return &m_menus; }
    MenuItem* menu(const QString& name, int index = -1) { return m_menus.find(name, index); }

    // The previewed key events, raised after the window's own handler (KeyCode, Shift); a handler that
    // clears the key code keeps the key from the controls.
    Event<int&, int> KeyDown;
    Event<int&, int> KeyUp;

protected:
    // The window's own handlers.
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Resize() {}
    virtual void Form_QueryUnload([[maybe_unused]] int& cancel, [[maybe_unused]] int unloadMode) {}
    virtual void Form_Unload([[maybe_unused]] int& cancel) {}
    virtual void Form_KeyDown([[maybe_unused]] int& keyCode, [[maybe_unused]] int shift) {}
    virtual void Form_KeyUp([[maybe_unused]] int& keyCode, [[maybe_unused]] int shift) {}
    bool focusNextPrevChild(bool next) override;
    virtual void Form_KeyPress([[maybe_unused]] int& keyAscii) {}

    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    [[noreturn]] void noControl(const QString& name, int index) const;
    static void copyCommonDesign(const QWidget* from, QWidget* to);
    QWidget* lookUp(const QString& name, int index) const;

    MenuItem m_menus{QString(), QString()};
    QEventLoop* m_modalLoop = nullptr;
    // Name index: lower-case name and index to control, and the indexes of each array; kept up to date by
    // this window's own naming and rebuilt when anything else renamed or moved controls between windows.
    mutable QHash<QPair<QString, int>, QPointer<QWidget>> m_names;
    mutable QHash<QString, std::set<int>> m_arrays;
    mutable std::uint64_t m_namesGeneration = 0;
    // Lookups already answered in this generation of the control tree, by the name as the caller spelt
    // it: the refresh timers ask for the same controls many times a second.
    mutable QHash<QPair<QString, int>, QPointer<QWidget>> m_answered;
    mutable std::uint64_t m_answeredGeneration = 0;
    void rebuildNames() const;
    void ensureNames() const;
    void nameControl(QWidget* w, const QString& name, int index);
    bool m_loaded = false;
    bool m_loading = false;
    bool m_unloading = false;
    bool m_keyPreview = false;
    bool m_dialogKeys = true;
    bool m_filterInstalled = false;
    bool m_tabOverShown = false; // Tab passes over what the window does not show
    const void* m_lastPreviewed = nullptr;
    QPointer<QWidget> m_lastReceiver;
    QPointer<QWidget> m_below;    // the window that had the focus when this one showed
    QPointer<QObject> m_hideWait; // a pending HideWhenCovered
};

// The one instance of a window type: created and loaded (hidden) on first use; after Unload the next use
// creates a new one.
template <class T> QPointer<T>& formInstance() {
    static QPointer<T> instance;
    return instance;
}

// A window made anew is constructed with `args`; one already loaded keeps what it was made with.
template <class T, class... Args> T& form(Args&&... args) {
    QPointer<T>& instance = formInstance<T>();
    if (!instance || instance->isUnloading()) {
        instance = new T(std::forward<Args>(args)...);
        instance->Load();
    }
    return *instance;
}

// Whether the window is loaded, without loading it.
template <class T> bool formLoaded() {
    const QPointer<T>& instance = formInstance<T>();
    return instance && !instance->isUnloading() && instance->isLoaded();
}

} // namespace sr::ui
