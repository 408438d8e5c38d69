#include "mainwindow/frm_main_design.h"

#include "mainwindow/frm_main.h"
#include "mainwindow/private_fonts.h"
#include "platform/ui/colour.h"

namespace sr::mainwindow {
namespace {

template <class T> T* place(T* c, double left, double top, double width, double height) {
    c->Move(left, top, width, height);
    return c;
}

ui::PictureBox* box(frmMain& f, const char* name, int index, QWidget* in, double w, double h,
                    ui::OleColor back, bool visible) {
    auto* p = f.add<ui::PictureBox>(name, index, in);
    p->setBorderStyle(0);
    p->setBackColor(back);
    place(p, 0, 0, w, h);
    p->setVisible(visible);
    return p;
}

QFont font(const QString& face, double points) {
    QFont q(face);
    q.setPointSizeF(points);
    return q;
}

void buildSlotZero(frmMain& f, QWidget* frame) {
    auto* b = f.add<ui::lvButtons_H>("b_jingle", 0, frame);
    place(b, 120, 120, 2055, 735);
    b->setUseMnemonic(false); // captions come from file names
    b->setBackColor(ui::vbButtonFace);
    b->setFont(font("MS Sans Serif", 8.25));
    b->setMode(0);
    b->setValue(false);
    b->setFocusPolicy(Qt::NoFocus);

    box(f, "JremBG", 0, frame, 1575, 255, 0x008080FF, false);
    box(f, "JRemLev", 0, frame, 1335, 135, 0x00C0C000, false);
    box(f, "pm_Jingle", 0, frame, 255, 105, ui::vbWindowBackground, false);
    box(f, "lp_Jingle", 0, frame, 255, 105, 0x0080C0FF, false)->setEnabled(false);
    box(f, "sq_Jingle", 0, frame, 255, 105, 0x00BAFF00, false)->setEnabled(false);
    box(f, "fx_Jingle", 0, frame, 255, 105, 0x00FFFF80, false)->setEnabled(false);

    auto* sel = f.add<ui::CheckBox>("ckJingSel", 0, frame);
    place(sel, 0, 0, 195, 195);
    sel->setVisible(false);

    auto* playlist = box(f, "picPlaylist", 0, frame, 375, 375, ui::vbButtonFace, false);
    auto* p = f.add<ui::Label>("lblPlaylist", 0, playlist);
    place(p, 60, 60, 240, 240);
    p->setBackStyle(0);
    p->setCaption("P");

    auto* number = f.add<ui::PictureBox>("picbtnumber", 0, frame);
    place(number, 0, 0, 285, 285);
    number->setBackColor(ui::vbButtonFace);
    auto* n = f.add<ui::Label>("lblbtnumber", 0, number);
    place(n, 0, 0, 285, 285);
    n->setBackStyle(0);
    n->setFont(font("Arial", 8.25));
    n->setCaption("0");
}

} // namespace

void BuildMainDesign(frmMain& f) {
    f.setCaption(QStringLiteral("Stingrack"));
    f.setBackColor(ui::vbButtonFace);
    f.resize(800, 600);

    // The panel with the display, the time-announce jingle button and the microphone frame.
    auto* panel = box(f, "fraPanel", -1, &f, 11000, 2535, ui::vbButtonFace, true);
    auto* display = box(f, "picDispBack", -1, panel, 5000, 1095, 0, true);
    for (int i = 0; i < 2; ++i) {
        auto* l = f.add<ui::Label>("lblPlayMode", i, display);
        place(l, 120, 330 + 165 * i, 300, 165);
        l->setBackStyle(0);
        l->setForeColor(0x00FFFF80);
    }
    auto* ta = f.add<ui::lvButtons_H>("b_tmAnJin", -1, panel);
    place(ta, 5160, 120, 1500, 735);
    ta->setUseMnemonic(false);
    box(f, "fx_LEDtmAnJin", -1, panel, 255, 105, 0x00FFFF80, false)->setEnabled(false);
    auto* mic = box(f, "fraMic", -1, panel, 1500, 2295, ui::vbButtonFace, true);
    auto* micPush = f.add<ui::lvButtons_H>("btMicPush", -1, mic);
    place(micPush, 120, 120, 1260, 1095);
    box(f, "MicOL", -1, mic, 150, 150, ui::vbRed, false);

    auto* jingles = box(f, "fraJingles", -1, &f, 11000, 6000, ui::vbButtonFace, true);
    auto* border = f.add<ui::Shape>("fraJinglesBorder", -1, jingles);
    place(border, 0, 0, 11000, 6000);
    border->setBorderColor(ui::vbButtonShadow);
    auto* hot = box(f, "fraHotJingles", -1, &f, 11000, 1380, ui::vbButtonFace, true);
    auto* hotBorder = f.add<ui::Shape>("fraHotJinglesBorder", -1, hot);
    place(hotBorder, 0, 0, 11000, 1380);
    hotBorder->setBorderColor(ui::vbButtonShadow);

    box(f, "fraTabMin", -1, &f, 11000, 900, ui::vbButtonFace, false);
    auto* vu = box(f, "fraVu", -1, &f, 615, 6000, ui::vbButtonFace, false);
    auto* src = f.add<ui::Label>("lblVUSrc", -1, vu);
    place(src, 210, 5760, 195, 240);
    src->setBackStyle(0);
    src->setAlignment(2);
    src->setVisible(false);

    for (int i = 0; i < 8; ++i)
        box(f, "picSizeGrip", i, &f, 120, 120, ui::vbButtonFace, true);

    buildSlotZero(f, jingles);
}

void ApplyGlyphFonts(frmMain& f) {
    const QFont icon = font(kIconFace, 12);
    f.label("lblVUSrc")->setFont(icon);
    for (int i = 0; i < 2; ++i)
        f.label("lblPlayMode", i)->setFont(icon);
}

} // namespace sr::mainwindow
