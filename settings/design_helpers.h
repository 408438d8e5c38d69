#pragma once
// The dialog design's small placing helpers: a control of a kind under its program name, placed in
// twips inside its container, with its built-in text. Not for use outside settings/.
//
// Thread contract: user-interface thread only.
#include "settings/frm_sett.h"

namespace sr::settings {

template <class T>
inline T* put(frmSett& f, const char* name, QWidget* in, double left, double top, double width, double height,
              int index = -1) {
    T* c = f.add<T>(QString::fromLatin1(name), index, in);
    c->Move(left, top, width, height);
    return c;
}

inline ui::Label* label(frmSett& f, const char* name, QWidget* in, double left, double top, double width,
                        const char* caption, int index = -1) {
    auto* l = put<ui::Label>(f, name, in, left, top, width, 255, index);
    l->setCaption(QString::fromUtf8(caption));
    l->setBackStyle(0);
    return l;
}

inline ui::Label* heading(frmSett& f, const char* name, QWidget* in, double top, const char* caption) {
    auto* l = label(f, name, in, 120, top, 5400, caption);
    QFont font = l->font();
    font.setBold(true);
    font.setUnderline(true);
    l->setFont(font);
    return l;
}

inline ui::CheckBox* check(frmSett& f, const char* name, QWidget* in, double left, double top, double width,
                           const char* caption) {
    auto* c = put<ui::CheckBox>(f, name, in, left, top, width, 255);
    c->setCaption(QString::fromUtf8(caption));
    return c;
}

inline ui::lvButtons_H* button(frmSett& f, const char* name, QWidget* in, double left, double top,
                               double width, double height, const char* caption) {
    auto* b = put<ui::lvButtons_H>(f, name, in, left, top, width, height);
    b->setCaption(QString::fromUtf8(caption));
    return b;
}

inline ui::ComboBox* list(frmSett& f, const char* name, QWidget* in, double left, double top, double width) {
    auto* c = put<ui::ComboBox>(f, name, in, left, top, width, 315);
    c->setStyle(2); // a drop-down list: no typing
    return c;
}

inline ui::TextBox* number(frmSett& f, const char* name, QWidget* in, double left, double top,
                           double width = 495) {
    return put<ui::TextBox>(f, name, in, left, top, width, 285);
}

inline ui::UpDown* spin(frmSett& f, const char* name, QWidget* in, ui::TextBox* buddy) {
    return put<ui::UpDown>(f, name, in, buddy->Left() + buddy->Width(), buddy->Top(), 255, 285);
}

inline ui::PictureBox* colourBox(frmSett& f, const char* name, QWidget* in, double left, double top,
                                 double width = 495, double height = 255) {
    return put<ui::PictureBox>(f, name, in, left, top, width, height);
}

// Names the controls that show no caption of their own after their labels (spoken_names.cpp).
void NameControls(frmSett& f);

inline void fill(ui::ComboBox* c, const char* items) {
    for (const QString& s : QString::fromUtf8(items).split(','))
        c->AddItem(s);
}

} // namespace sr::settings
