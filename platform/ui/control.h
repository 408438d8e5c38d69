#pragma once
// What every control of the toolkit offers: its name and array index on its window, position and size in
// twips, visibility, enabled state, tooltip, tag, font, and face and text colours kept as the program wrote
// them (a read returns the last value written, system colours included). UI thread only.
#include "platform/ui/colour.h"
#include "platform/ui/geometry.h"

#include <QFont>
#include <QPalette>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <cstdint>

namespace sr::ui {

// Name and index of any widget on its window (-1: not part of a control array).
QString controlName(const QWidget* w);
int controlIndex(const QWidget* w);
void setControlName(QWidget* w, const QString& name, int index = -1);
// Counts renames and moves between containers, so windows know when their name index is stale.
std::uint64_t controlTreeGeneration();
void bumpControlTreeGeneration();
// Counts changes of any control's colours, visibility or place and size, so that a pass that repaints
// controls knows when nothing it reads has changed since it last ran.
std::uint64_t paintGeneration();
void notePaintChange();

template <class Base> class Control : public Base {
public:
    using Base::Base;

    QString Name() const { return controlName(this); }
    int Index() const { return controlIndex(this); }

    double Left() const { return geometry::left(this); }
    double Top() const { return geometry::top(this); }
    double Width() const { return geometry::width(this); }
    double Height() const { return geometry::height(this); }
    void setLeft(double t) { geometry::setLeft(this, t); }
    void setTop(double t) { geometry::setTop(this, t); }
    void setWidth(double t) { geometry::setWidth(this, t); }
    void setHeight(double t) { geometry::setHeight(this, t); }
    void Move(double l, double t, double w = -1, double h = -1) { geometry::move(this, l, t, w, h); }

    // Visible is the control's own setting (a control inside a hidden container is still Visible).
    bool Visible() const { return !this->isHidden(); }
    void setVisible(bool v) override {
        if (v == this->isHidden())
            notePaintChange();
        Base::setVisible(v);
    }
    bool Enabled() const { return this->isEnabled(); }

    QString ToolTipText() const { return this->toolTip(); }
    void setToolTipText(const QString& t) { this->setToolTip(t); }
    QString Tag() const { return m_tag; }
    void setTag(const QString& t) { m_tag = t; }

    QString FontName() const { return this->font().family(); }
    void setFontName(const QString& n) {
        QFont f = this->font();
        f.setFamily(n);
        this->setFont(f);
    }
    double FontSize() const { return this->font().pointSizeF(); }
    void setFontSize(double pt) {
        if (pt <= 0)
            return;
        QFont f = this->font();
        f.setPointSizeF(pt);
        this->setFont(f);
    }
    bool FontBold() const { return this->font().bold(); }
    void setFontBold(bool b) {
        QFont f = this->font();
        f.setBold(b);
        this->setFont(f);
    }
    bool FontItalic() const { return this->font().italic(); }
    void setFontItalic(bool b) {
        QFont f = this->font();
        f.setItalic(b);
        this->setFont(f);
    }

    OleColor BackColor() const { return m_backColor; }
    virtual void setBackColor(OleColor c) {
        notePaintChange();
        m_backColor = c;
        applyColours();
    }
    OleColor ForeColor() const { return m_foreColor; }
    virtual void setForeColor(OleColor c) {
        notePaintChange();
        m_foreColor = c;
        applyColours();
    }

    // 0 default, 1 arrow, 2 cross, 3 I-beam, 11 hourglass, 99 (the program's own): a pointing hand.
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int p) {
        m_mousePointer = p;
        switch (p) {
        case 1:
            this->setCursor(Qt::ArrowCursor);
            break;
        case 2:
            this->setCursor(Qt::CrossCursor);
            break;
        case 3:
            this->setCursor(Qt::IBeamCursor);
            break;
        case 11:
            this->setCursor(Qt::WaitCursor);
            break;
        case 99:
            this->setCursor(Qt::PointingHandCursor);
            break;
        default:
            this->unsetCursor();
            break;
        }
    }

    void ZOrder(int position = 0) {
        if (position == 0)
            this->raise();
        else
            this->lower();
    }
    void SetFocus() { this->setFocus(Qt::OtherFocusReason); }
    QWidget* Container() const { return this->parentWidget(); }
    void setContainer(QWidget* c) { geometry::setContainer(this, c); }

protected:
    virtual void applyColours() {
        QPalette p = this->palette();
        const QColor back = toQColor(m_backColor);
        const QColor fore = toQColor(m_foreColor);
        for (QPalette::ColorRole r : {QPalette::Window, QPalette::Button, QPalette::Base})
            p.setColor(r, back);
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            p.setColor(r, fore);
        this->setPalette(p);
        this->update();
    }

    OleColor m_backColor = vbButtonFace;
    OleColor m_foreColor = vbButtonText;
    QString m_tag;
    int m_mousePointer = 0;
};

} // namespace sr::ui
