#pragma once
// Picture box, frame and shape: containers and decorations. A picture box has a background colour, an
// optional sunken border, an optional picture drawn at its top left, and mouse events; it holds other
// controls. A frame is a captioned group (BorderStyle 0: no border and no caption). A shape draws a
// rectangle, square, oval, circle or rounded rectangle (Shape 0 to 5) with fill and border colours.
#include "platform/ui/control.h"
#include "platform/ui/mouse_events.h"

#include <QFrame>
#include <QGroupBox>
#include <QPixmap>

namespace sr::ui {

class PictureBox : public Control<QFrame>, public MouseEvents {
public:
    explicit PictureBox(QWidget* parent = nullptr);

    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int s);
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& p);
    // Clears what was drawn (the picture stays).
    void Cls() { update(); }
    double ScaleWidth() const { return geometry::scaleWidth(this); }
    double ScaleHeight() const { return geometry::scaleHeight(this); }
    // A picture box that is a button to the keyboard: Tab gives it the focus (a click does not), it draws a
    // mark while it has it, and Space or Return raise Click.
    void setKeyboardButton(bool on);

    Event<> Resize;
    Event<> Paint;

    void copyDesign(const PictureBox& from);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void applyColours() override;
    void mousePressEvent(QMouseEvent* e) override { handlePress(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { handleRelease(e, this); }
    void mouseMoveEvent(QMouseEvent* e) override { handleMove(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { handleDoubleClick(e); }
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int m_borderStyle = 1;
    bool m_keyboardButton = false;
    QPixmap m_picture;
};

class Frame : public Control<QGroupBox> {
public:
    explicit Frame(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& c);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int s);

    void copyDesign(const Frame& from);

protected:
    void applyColours() override;

private:
    QString m_caption;
    int m_borderStyle = 1;
};

class Shape : public Control<QWidget> {
public:
    explicit Shape(QWidget* parent = nullptr);

    // 0 rectangle, 1 square, 2 oval, 3 circle, 4 rounded rectangle, 5 rounded square.
    int ShapeKind() const { return m_shape; }
    void setShapeKind(int s);
    // 0 transparent, 1 opaque (the back colour fills the shape).
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int s);
    // 0 solid, 1 transparent.
    int FillStyle() const { return m_fillStyle; }
    void setFillStyle(int s);
    OleColor FillColor() const { return m_fillColor; }
    void setFillColor(OleColor c);
    OleColor BorderColor() const { return m_borderColor; }
    void setBorderColor(OleColor c);
    int BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int px);
    // 0 transparent border, 1 solid.
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int s);

    void copyDesign(const Shape& from);

protected:
    void paintEvent(QPaintEvent* e) override;
    void applyColours() override { update(); }

private:
    int m_shape = 0, m_backStyle = 0, m_fillStyle = 1, m_borderWidth = 1, m_borderStyle = 1;
    OleColor m_fillColor = 0, m_borderColor = vbWindowText;
};

} // namespace sr::ui
