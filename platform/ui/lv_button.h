#pragma once
// The image button the program draws its jingle grid, toggles, tool and command buttons with: face and text
// colours, a multi-line caption ("&&" shows one "&"; access keys only where switched on), the caption style
// 0 plain, 2 bold, 4 italic, 6 bold italic, and a two-state value shown pressed in.
// Events carry the toolkit's arguments: Button 1 left, 2 right, 4 middle; Shift bits 1 Shift, 2 Ctrl, 4 Alt;
// X and Y in twips from the button's top left. UI thread only.
#include "platform/ui/control.h"
#include "platform/ui/data_object.h"
#include "platform/ui/event.h"

#include <QWidget>

class QShortcut;

namespace sr::ui {

class lvButtons_H : public Control<QWidget> {
public:
    explicit lvButtons_H(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // The caption as drawn (access-key markers resolved, line breaks normalised).
    QString displayText() const;

    // Access keys from "&" in the caption. On by default; the jingle buttons switch them off.
    bool UseMnemonic() const { return m_useMnemonic; }
    void setUseMnemonic(bool on);
    QChar accessKey() const;

    // 0 plain, 2 bold, 4 italic, 6 bold italic; other values keep their bold (2) and italic (4) bits.
    int FontStyle() const { return m_fontStyle; }
    void setFontStyle(int style);

    // Two-state value: True shows the button pressed in. Mode 1 (check) flips it on every click.
    bool Value() const { return m_value; }
    void setValue(bool v);
    int Mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }

    void setBackColor(OleColor c) override;
    void setForeColor(OleColor c) override;

    // Accept drops of files and text (raises OLEDragDrop).
    int OLEDropMode() const { return m_dropMode; }
    void setOLEDropMode(int mode);

    // Pixels at the top of the face kept clear of the caption, for a lamp drawn there.
    int CaptionTop() const { return m_captionTop; }
    // Whether the button draws a mark while it has the keyboard focus (off: the program's own buttons
    // never show one).
    bool FocusMark() const { return m_focusMark; }
    void setFocusMark(bool on) { m_focusMark = on; }
    void setCaptionTop(int pixels);
    // A caption word wider than the face is drawn in a smaller size of the button's font, so it shows whole.
    bool FitWords() const { return m_fitWords; }
    void setFitWords(bool on);
    // Where the caption is laid out and the font it is drawn with.
    QRect captionRect() const;
    QFont captionFont() const;

    Event<int, int, float, float> MouseDown; // Button, Shift, X, Y
    Event<int, int, float, float> MouseUp;
    Event<int, int, float, float> MouseMove;
    Event<int&, int> KeyDown; // KeyCode (a handler may clear it), Shift
    Event<int&, int> KeyUp;
    Event<> Click;
    Event<> DblClick;
    Event<const DataObject&, int&, int, int, float, float> OLEDragDrop; // Data, Effect, Button, Shift, X, Y

    // Test seams: the events a real press, release or drop would raise, in the same order.
    void simulatePress(int button = 1, int shift = 0, QPointF at = QPointF(1, 1));
    void simulateRelease(int button = 1, int shift = 0, QPointF at = QPointF(1, 1));
    void simulateClick(int button = 1, int shift = 0);
    void simulateDrop(const DataObject& data, int shift = 0);

    bool isDown() const { return m_down; }

    // A new control-array element takes its model's design.
    void copyDesign(const lvButtons_H& from);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void applyColours() override { update(); }

private:
    void press(int button, int shift, QPointF at);
    void release(int button, int shift, QPointF at, bool inside);
    void updateShortcut();

    QString m_caption;
    bool m_useMnemonic = true;
    int m_fontStyle = 0;
    bool m_value = false;
    int m_mode = 0;
    int m_dropMode = 0;
    int m_captionTop = 0;
    bool m_fitWords = false;
    bool m_focusMark = false;
    bool m_down = false;
    int m_downButton = 0;
    QShortcut* m_shortcut = nullptr;
};

} // namespace sr::ui
