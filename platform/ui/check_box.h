#pragma once
// Check box and option button. Setting the value from code raises Click exactly as a user's click does
// (once, and only when the value changes); the window's handlers rely on it when they fill the controls.
// Style 1 draws the box as a push button that stays in while checked. Option buttons in one container form
// one group: choosing one clears the others.
#include "platform/ui/control.h"
#include "platform/ui/mouse_events.h"

#include <QCheckBox>
#include <QRadioButton>

namespace sr::ui {

inline constexpr int vbUnchecked = 0;
inline constexpr int vbChecked = 1;
inline constexpr int vbGrayed = 2;

class CheckBox : public Control<QCheckBox> {
public:
    explicit CheckBox(QWidget* parent = nullptr);

    int Value() const { return m_value; }
    void setValue(int v); // 0, 1 or 2
    QString Caption() const { return m_caption; }
    void setCaption(const QString& c);
    int Style() const { return m_style; }
    void setStyle(int s);

    Event<> Click;
    Event<int, int, float, float> MouseDown;
    Event<int, int, float, float> MouseUp;
    Event<> GotFocus;
    Event<> LostFocus;

    void copyDesign(const CheckBox& from);

protected:
    void applyColours() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void onState(int state);
    int m_value = 0;
    int m_style = 0;
    QString m_caption;
};

class OptionButton : public Control<QRadioButton> {
public:
    explicit OptionButton(QWidget* parent = nullptr);

    bool Value() const { return isChecked(); }
    // True raises Click (and clears the others of the group); False only clears.
    void setValue(bool v);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& c);

    Event<> Click;
    Event<> GotFocus;
    Event<> LostFocus;

    void copyDesign(const OptionButton& from);

protected:
    void applyColours() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QString m_caption;
};

} // namespace sr::ui
