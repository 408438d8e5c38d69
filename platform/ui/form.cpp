#include "platform/ui/form.h"

#include "platform/ui/accessibility.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/no_focus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace sr::ui {

namespace {
// Enter that no control of a window took clicks its OK button, Esc its Cancel or Close button.
class DialogKeys : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if ((!enter && k->key() != Qt::Key_Escape) ||
            (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        auto* form = dynamic_cast<Form*>(o);
        lvButtons_H* b = form && form->DialogKeys() ? windowButton(*form, !enter) : nullptr;
        if (!b)
            return false;
        b->simulateClick();
        return true;
    }
};

QObject* dialogKeys() {
    static auto* filter = new DialogKeys;
    return filter;
}
} // namespace

Form::Form(const QString& name, QWidget* parent) : Control<QWidget>(parent, Qt::Window) {
    setControlName(this, name);
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_backColor = vbButtonFace;
    m_foreColor = vbWindowText;
    setAutoFillBackground(true);
    InputState::install();
    installEventFilter(dialogKeys());
    publishDrawnControl(this);
}

Form::~Form() {
    if (m_modalLoop)
        m_modalLoop->quit();
}

void Form::Load() {
    if (m_loaded || m_loading)
        return;
    m_loading = true;
    struct Done {
        Form* f;
        ~Done() {
            f->m_loading = false;
            f->m_loaded = true;
        }
    } done{this};
    Form_Load();
}

bool Form::Unload(int mode) {
    if (m_unloading)
        return true;
    int cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (cancel)
        return false;
    Form_Unload(cancel);
    if (cancel)
        return false;
    m_unloading = true;
    hide();
    deleteLater();
    return true;
}

void Form::Show(int modal, QWidget* owner) {
    Load();
    if (QWidget* active = QApplication::activeWindow(); active && active != this && !isVisible())
        m_below = active;
    if (owner && owner->window() != this && parentWidget() != owner->window()) {
        const Qt::WindowFlags flags = windowFlags();
        const double l = Left(), t = Top();
        setParent(owner->window(), flags | Qt::Window);
        geometry::move(this, l, t);
    }
    if (modal == vbModal) {
        setWindowModality(Qt::ApplicationModal);
        show();
        raise();
        QEventLoop loop;
        QPointer<Form> self(this);
        QEventLoop* outer = m_modalLoop;
        m_modalLoop = &loop;
        if (isVisible())
            loop.exec(); // ends when the window is hidden or unloaded
        if (self) {
            self->m_modalLoop = outer;
            self->setWindowModality(Qt::NonModal);
        }
        return;
    }
    show();
    raise();
}

void Form::setFixedToolWindow() {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    geometry::keepFixedSize(this);
}

void Form::reachByKeyboard() {
    RemCtrlFocus(this, "Load");
    m_tabOverShown = true;
}

bool Form::focusNextPrevChild(bool next) {
    return m_tabOverShown ? FocusNextShown(this, next) : Control<QWidget>::focusNextPrevChild(next);
}

void Form::setKeyPreview(bool on) {
    m_keyPreview = on;
    if (on && !m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
}

int Form::WindowState() const {
    const Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

void Form::setWindowStateValue(int state) {
    Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 1)
        s |= Qt::WindowMinimized;
    else if (state == 2)
        s |= Qt::WindowMaximized;
    setWindowState(s);
}

namespace {
// The window a control belongs to: its nearest enclosing Form (an owned window is a child of its owner in
// Qt, but its controls are its own).
const Form* owningForm(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* f = dynamic_cast<const Form*>(p))
            return f;
    return nullptr;
}
} // namespace

void Form::rebuildNames() const {
    m_names.clear();
    m_arrays.clear();
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString n = controlName(w);
        if (n.isEmpty() || dynamic_cast<const Form*>(w) || owningForm(w) != this)
            continue;
        const auto key = qMakePair(n.toLower(), controlIndex(w));
        if (!m_names.contains(key))
            m_names.insert(key, w);
        if (key.second >= 0)
            m_arrays[key.first].insert(key.second);
    }
    m_namesGeneration = controlTreeGeneration();
}

void Form::ensureNames() const {
    if (m_namesGeneration != controlTreeGeneration())
        rebuildNames();
}

void Form::nameControl(QWidget* w, const QString& name, int index) {
    const bool current = m_namesGeneration == controlTreeGeneration();
    setControlName(w, name, index);
    if (!current || owningForm(w) != this)
        return;
    // Only this naming happened since the index was built: add the control instead of rebuilding.
    const auto key = qMakePair(name.toLower(), index);
    if (!m_names.contains(key) || !m_names.value(key))
        m_names.insert(key, w);
    if (index >= 0)
        m_arrays[key.first].insert(index);
    m_namesGeneration = controlTreeGeneration();
}

void Form::noControl(const QString& name, int index) const {
    const QString element =
        index < 0 ? name : name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
    std::fprintf(stderr, "%s has no control %s of the kind asked for\n", qPrintable(objectName()),
                 qPrintable(element));
    std::abort();
}

QWidget* Form::control(const QString& name, int index) const {
    if (m_answeredGeneration != controlTreeGeneration()) {
        m_answered.clear();
        m_answeredGeneration = controlTreeGeneration();
    }
    const auto asked = qMakePair(name, index);
    if (const auto it = m_answered.constFind(asked); it != m_answered.constEnd() && *it)
        return *it;
    QWidget* w = lookUp(name, index);
    if (w && m_answeredGeneration == controlTreeGeneration())
        m_answered.insert(asked, w);
    return w;
}

QWidget* Form::lookUp(const QString& name, int index) const {
    const auto key = qMakePair(name.toLower(), index);
    auto valid = [&](QWidget* w) {
        return w && controlIndex(w) == index && controlName(w).compare(name, Qt::CaseInsensitive) == 0 &&
               owningForm(w) == this;
    };
    if (m_namesGeneration == controlTreeGeneration()) {
        QWidget* w = m_names.value(key);
        if (valid(w))
            return w;
        if (!m_names.contains(key))
            return nullptr;
    }
    rebuildNames();
    QWidget* w = m_names.value(key);
    return valid(w) ? w : nullptr;
}

std::vector<QWidget*> Form::controls() const {
    std::vector<QWidget*> out;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!controlName(w).isEmpty() && !dynamic_cast<Form*>(w) && owningForm(w) == this)
            out.push_back(w);
    }
    return out;
}

std::vector<int> Form::arrayIndexes(const QString& name) const {
    ensureNames();
    const auto it = m_arrays.constFind(name.toLower());
    if (it == m_arrays.constEnd())
        return {};
    std::vector<int> out;
    for (int i : *it)
        if (m_names.value(qMakePair(it.key(), i)))
            out.push_back(i);
    return out;
}

void Form::unloadElement(const QString& name, int index) {
    QWidget* w = control(name, index);
    if (!w)
        throw VbError(340, "Control array element '" + std::to_string(index) + "' doesn't exist");
    // Gone for lookups at once; the widget itself is deleted once the running event is over.
    const bool current = m_namesGeneration == controlTreeGeneration();
    setControlName(w, QString(), -1);
    if (current) {
        const auto key = qMakePair(name.toLower(), index);
        m_names.remove(key);
        m_arrays[key.first].erase(index);
        m_namesGeneration = controlTreeGeneration();
    }
    w->hide();
    w->deleteLater();
}

void Form::copyCommonDesign(const QWidget* from, QWidget* to) {
    geometry::move(to, geometry::left(from), geometry::top(from), geometry::width(from),
                   geometry::height(from));
    to->setFont(from->font());
    to->setPalette(from->palette());
    to->setEnabled(from->isEnabled());
    to->setToolTip(from->toolTip());
    to->setFocusPolicy(from->focusPolicy());
    to->setAcceptDrops(from->acceptDrops());
}

void Form::resizeEvent(QResizeEvent* e) {
    Control<QWidget>::resizeEvent(e);
    if (m_loaded)
        Form_Resize();
}

void Form::closeEvent(QCloseEvent* e) {
    if (m_unloading) {
        e->accept();
        return;
    }
    int cancel = 0;
    Form_QueryUnload(cancel, vbFormControlMenu);
    if (cancel) {
        e->ignore();
        return;
    }
    Form_Unload(cancel);
    if (cancel) {
        e->ignore();
        return;
    }
    m_unloading = true;
    e->accept();
    deleteLater();
}

bool Form::GivesFocusBack() const {
    QWidget* active = QApplication::activeWindow();
    return isVisible() && isWindow() && m_below && m_below->isVisible() && (!active || active == this);
}

void Form::setVisible(bool v) {
    // A window closing with the focus gives it back to the window it was shown over, before it goes: the
    // window manager would hand it to the window's owner (the main window for many) at the unmap.
    if (v)
        delete m_hideWait; // shown again before it hid: it stays
    const QPointer<QWidget> below = m_below;
    const bool handBack = !v && GivesFocusBack();
    if (handBack)
        below->activateWindow();
    Control<QWidget>::setVisible(v);
    if (!v)
        m_below = nullptr;
    if (handBack)
        QTimer::singleShot(0, below.data(), [below] {
            if (below && below->isVisible() && QApplication::activeWindow() != below)
                below->activateWindow();
        });
}

void Form::HideWhenCovered() {
    delete m_hideWait;
    const auto covered = [this](const QWindow* focus) { return focus && focus != windowHandle(); };
    const auto hideNow = [this] {
        m_below = nullptr; // the focus is elsewhere already, or nothing took it: nothing to hand back
        hide();
    };
    if (covered(QGuiApplication::focusWindow())) {
        hideNow();
        return;
    }
    auto* wait = new QObject(this); // ends the signal connection and the timer together
    m_hideWait = wait;
    const auto done = [wait, hideNow] {
        wait->deleteLater();
        hideNow();
    };
    connect(qApp, &QGuiApplication::focusWindowChanged, wait, [covered, done](QWindow* focus) {
        if (covered(focus))
            done();
    });
    QTimer::singleShot(3000, wait, done);
}

bool Form::event(QEvent* e) {
    if ((e->type() == QEvent::Hide || e->type() == QEvent::DeferredDelete) && m_modalLoop)
        m_modalLoop->quit();
    if (e->type() == QEvent::WindowActivate && m_loaded)
        Form_Activate();
    return Control<QWidget>::event(e);
}

namespace {
// What tells one key event from the next (UI thread only; a climbing event is previewed by its own window
// alone, so one record serves every window).
struct PreviewedKey {
    int type = 0, key = 0;
    quint64 timestamp = 0;
    bool autoRepeat = false;
    bool operator==(const PreviewedKey&) const = default;
};
PreviewedKey& lastPreviewedKey() {
    static PreviewedKey k;
    return k;
}
} // namespace

bool Form::eventFilter(QObject* o, QEvent* e) {
    if (!m_keyPreview || (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease))
        return Control<QWidget>::eventFilter(o, e);
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->window() != this)
        return false;
    // A key event climbs the parent chain when a control ignores it: preview it once, at its first receiver.
    // The first receiver of a typed key is the focus widget (the window when nothing has the focus).
    // Qt reuses an event's address for the next one: the key, its time and the focus tell a new one apart.
    auto* k = static_cast<QKeyEvent*>(e);
    const PreviewedKey now{int(e->type()), k->key(), k->timestamp(), k->isAutoRepeat()};
    const QWidget* focus = QApplication::focusWidget();
    const bool firstReceiver = w == focus || (!focus && w == this);
    if (!firstReceiver && m_lastPreviewed == e && now == lastPreviewedKey() && m_lastReceiver &&
        m_lastReceiver != w && w->isAncestorOf(m_lastReceiver))
        return false;
    m_lastPreviewed = e;
    lastPreviewedKey() = now;
    m_lastReceiver = w;
    // A key without a key code of its own ("é", ":") is only typed into a text box and kept from any other
    // control; a handler that clears a code drops the key.
    int code = vbKeyCode(k);
    const bool typing =
        code == 0 && (w->inherits("QLineEdit") || w->inherits("QTextEdit") || w->inherits("QPlainTextEdit"));
    const int shift = shiftBits(k->modifiers());
    if (e->type() == QEvent::KeyPress) {
        if (!typing) {
            Form_KeyDown(code, shift);
            if (code != 0)
                KeyDown.raise(code, shift);
            if (code == 0)
                return true;
        }
        if (!k->text().isEmpty()) {
            int ascii = k->text().at(0).unicode();
            Form_KeyPress(ascii);
            if (ascii == 0)
                return true;
        }
    } else if (!typing) {
        Form_KeyUp(code, shift);
        if (code != 0)
            KeyUp.raise(code, shift);
        if (code == 0)
            return true;
    }
    return false;
}

} // namespace sr::ui
