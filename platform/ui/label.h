#pragma once
// A label: caption with the access-key rule ("&&" shows one "&"), alignment 0 left, 1 right, 2 centre,
// transparent (BackStyle 0) or opaque (1) background, optional border, word wrap and auto size.
#include "platform/ui/control.h"
#include "platform/ui/mouse_events.h"

#include <QLabel>

namespace sr::ui {

class Label : public Control<QLabel>, public MouseEvents {
public:
    explicit Label(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool UseMnemonic() const { return m_useMnemonic; }
    void setUseMnemonic(bool on);
    int Alignment() const { return m_alignment; }
    // The toolkit's values 0, 1, 2; Qt alignments pass through unchanged.
    void setAlignment(int a);
    void setAlignment(Qt::Alignment a) { QLabel::setAlignment(a); }
    void setAlignment(Qt::AlignmentFlag a) { QLabel::setAlignment(a); }
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int s);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int s);
    bool WordWrap() const { return wordWrap(); }
    void setWordWrapValue(bool on) { setWordWrap(on); }
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    void copyDesign(const Label& from);

protected:
    void applyColours() override;
    void mousePressEvent(QMouseEvent* e) override { handlePress(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { handleRelease(e, this); }
    void mouseMoveEvent(QMouseEvent* e) override { handleMove(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { handleDoubleClick(e); }

private:
    void refreshText();
    QString m_caption;
    bool m_useMnemonic = true;
    int m_alignment = 0;
    int m_backStyle = 1;
    int m_borderStyle = 0;
    bool m_autoSize = false;
};

} // namespace sr::ui
