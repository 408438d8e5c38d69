/*
 * Fills a form with the operation controls its design lacks and can lift them above their
 * siblings. EnsureOperationControls looks each control up by name and index and creates it only
 * when absent, parents before the children placed in them. Controls made here go into one list
 * shared by all forms, which RaiseOperationControls later walks, so it has an effect only after
 * creation.
 */
#include "mainwindow/operation_controls.h"

#include <QPointer>
#include <vector>

#include "mainwindow/remaining_display.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/text_box.h"

namespace sr::mainwindow {

void describe(QWidget* c, const char* name, int index)
{
    // Screen readers and end-to-end tests find a control by its program name (and index).
    QString id = QString::fromLatin1(name);
    // A negative index means a single control: "fraTab" with 2 becomes "fraTab2", while "btStop"
    // with -1 keeps its plain name.
    if (index >= 0)
        id += QString::number(index);
    c->setAccessibleDescription(id);
}

namespace {

// The controls this file created (the window's design did not hold them).
std::vector<QPointer<QWidget>>& created()
{
    // QPointer turns null when its widget is destroyed, so entries of a closed form do not dangle
    // and need no removal.
    static std::vector<QPointer<QWidget>> list;
    return list;
}

template <class T>
T* ensure(ui::Form& f, const char* name, int index, QWidget* in, double l, double t, double w, double h)
{
    // A control found here is returned untouched: its place, visibility and description stay, and
    // it does not enter the created list.
    if (auto* c = f.get<T>(QString::fromLatin1(name), index))
        return c;
    T* c = f.add<T>(QString::fromLatin1(name), index, in);
    describe(c, name, index);
    c->Move(l, t, w, h);
    c->setVisible(true);
    created().push_back(c);
    return c;
}

ui::lvButtons_H* button(ui::Form& f, const char* name, int index, QWidget* in, double l, double t, double w,
                        double h, const char* caption)
{
    // Must be asked before ensure, after which the button exists in either case. It keeps the
    // caption and focus policy of a button that was already there.
    const bool existed = f.get<ui::lvButtons_H>(QString::fromLatin1(name), index) != nullptr;
    auto* b = ensure<ui::lvButtons_H>(f, name, index, in, l, t, w, h);
    if (!existed) {
        b->setCaption(QString::fromUtf8(caption));
        b->setFocusPolicy(Qt::NoFocus);
    }
    // Repeated for a button that was already there, since ensure describes only those it creates.
    describe(b, name, index);
    return b;
}

} // namespace

void EnsureOperationControls(ui::Form& f)
{
    QWidget* panel = f.control(QStringLiteral("fraPanel"));
    // Without the panel, the form itself becomes the parent, and the places below are then
    // relative to it.
    if (!panel)
        panel = &f;
    QWidget* display = f.control(QStringLiteral("picDispBack"));
    if (!display)
        display = ensure<ui::PictureBox>(f, "picDispBack", -1, panel, 0, 0, 5000, 1095);

    // The big digits, left to right, in the display.
    double left = 600;
    for (const char* name : kDigitLabels) {
        const bool sep = QString::fromLatin1(name).startsWith("sep");
        const bool existed = f.get<ui::Label>(QString::fromLatin1(name)) != nullptr;
        auto* l = ensure<ui::Label>(f, name, -1, display, left, 60, sep ? 240 : 480, 900);
        // Styling is applied only to a new label; on an existing one it would wipe the design's
        // look and the digit being shown.
        if (!existed) {
            l->setBackStyle(0);
            l->setAlignment(2);
            QFont font = l->font();
            font.setPointSizeF(36);
            font.setBold(true);
            l->setFont(font);
            l->setForeColor(0x00FFFF80);
            l->setCaption(QString::fromLatin1(name) == "sepsd" ? "." : QString());
        }
        // Advances for existing labels too, so a missing digit lands in its own place: 480 twips
        // per digit and 240 per separator.
        left += sep ? 240 : 480;
    }
    // Checked here as well as in ensure, because setVisible(false) may run only at creation; a
    // repeated call must not hide an icon that is showing.
    if (!f.get<ui::Label>(QStringLiteral("lblErr"))) {
        auto* icon = ensure<ui::Label>(f, "lblErr", -1, display, 4560, 60, 360, 360);
        icon->setBackStyle(0);
        icon->setVisible(false);
    }
    if (!f.get<ui::Label>(QStringLiteral("txtDisPal"))) {
        auto* name = ensure<ui::Label>(f, "txtDisPal", -1, display, 120, 840, 4760, 240);
        name->setBackStyle(0);
        name->setForeColor(0x00FFFF80);
        name->setUseMnemonic(false); // a palette name shows "&" as typed
    }

    // Tabs and their frames below the display; the palette list and its buttons on tab 0.
    static const char* const kTabs[] = {"Palettes", "Time announce", "Play stream", "Options"};
    for (int n = 0; n < 4; ++n) {
        button(f, "ckTab", n, panel, 120 + 1200 * n, 1215, 1140, 300, kTabs[n]);
        auto* frame = ensure<ui::PictureBox>(f, "fraTab", n, panel, 120, 1560, 4800, 900);
        // Runs on every call, for existing frames too, so calling again brings tab 0 back to the
        // front.
        frame->setVisible(n == 0);
    }
    // Looked up after the loop, which has made sure that frame 0 exists.
    QWidget* tab0 = f.control(QStringLiteral("fraTab"), 0);
    auto* list = ensure<ui::ListBox>(f, "lstPal", -1, tab0, 0, 0, 3000, 900);
    list->setSorted(true);
    button(f, "btUp", -1, tab0, 3060, 0, 840, 420, "\u25B2");
    button(f, "btDn", -1, tab0, 3060, 480, 840, 420, "\u25BC");
    // Save, delete and new beside the arrows; the name box and its hint over the list while naming.
    button(f, "btSave", -1, tab0, 3960, 0, 840, 280, "Save");
    button(f, "btDelPal", -1, tab0, 3960, 310, 840, 280, "Delete");
    button(f, "btNew", -1, tab0, 3960, 620, 840, 280, "New");
    // The hint and the name box start hidden and, through these checks, keep their current
    // visibility on a later call.
    if (!f.get<ui::Label>(QStringLiteral("PalNameCar"))) {
        auto* hint = ensure<ui::Label>(f, "PalNameCar", -1, tab0, 0, 0, 3000, 300);
        hint->setVisible(false);
    }
    if (!f.get<ui::TextBox>(QStringLiteral("txtSave"))) {
        auto* box = ensure<ui::TextBox>(f, "txtSave", -1, tab0, 0, 330, 3000, 330);
        box->setVisible(false);
    }
    button(f, "btSearch", -1, panel, 5160, 960, 780, 420, "Search");
    button(f, "btSettings", -1, panel, 5160, 1440, 780, 420, "Settings");
    // The modifier hint shares the display's bottom line with the date and time.
    if (!f.get<ui::Label>(QStringLiteral("lblDispMessage"))) {
        auto* m = ensure<ui::Label>(f, "lblDispMessage", -1, display, 120, 600, 4760, 240);
        m->setBackStyle(0);
        m->setForeColor(0x00FFFF80);
        m->setVisible(false);
    }
    button(f, "btStop", -1, panel, 6780, 120, 1500, 735, "STOP ALL");
    button(f, "btExit", -1, panel, 6780, 960, 1500, 420, "Exit");
}

void RaiseOperationControls(ui::Form& form)
{
    for (const QPointer<QWidget>& w : created())
        if (w && w->window() == &form) {
            // raise() only reorders siblings, so a control inside a covered container would stay
            // covered; each ancestor below the form is raised first. Among siblings, the one
            // raised last ends up on top, which here follows the order of creation.
            for (QWidget* p = w->parentWidget(); p && p != &form; p = p->parentWidget())
                p->raise();
            w->raise();
        }
}

} // namespace sr::mainwindow
