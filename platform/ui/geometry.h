#pragma once
// Position and size of any widget in twips. The value written is remembered, so a control placed at 100 twips
// reads back 100 (not the 105 its whole pixel stands for) as long as nothing else has moved it. A window's
// place and size are its outer ones, frame and title bar included.
class QWidget;

namespace sr::ui::geometry {

double left(const QWidget* w);
double top(const QWidget* w);
double width(const QWidget* w);
double height(const QWidget* w);

void setLeft(QWidget* w, double twips);
void setTop(QWidget* w, double twips);
void setWidth(QWidget* w, double twips);
void setHeight(QWidget* w, double twips);
// Any negative size argument keeps the current size (the toolkit's optional Move arguments).
void move(QWidget* w, double left, double top, double width = -1, double height = -1);

// Every size later written to `window` becomes its fixed size (a window the user cannot resize); its
// current size is fixed at once.
void keepFixedSize(QWidget* window);

// Client size in twips (ScaleWidth / ScaleHeight of a form or container).
double scaleWidth(const QWidget* w);
double scaleHeight(const QWidget* w);

// Moves a control into another container. Qt hides a widget on reparenting; the control keeps the visibility
// it had, and its twips position, as the toolkit does.
void setContainer(QWidget* w, QWidget* container);

} // namespace sr::ui::geometry
