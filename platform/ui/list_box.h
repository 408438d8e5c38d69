#pragma once
// List box and combo box. Setting ListIndex from code raises Click exactly as a user's choice does (once,
// when the selection changes). Sorted lists insert in accent- and case-blind order. A locked combo box
// ignores the mouse wheel and the keyboard (the wheel then scrolls whatever holds it). Combo Style 0 is an
// editable drop-down (Text raises Change), Style 2 a drop-down list.
#include "platform/ui/control.h"
#include "platform/ui/mouse_events.h"

#include <QComboBox>
#include <QListWidget>

namespace sr::ui {

class ListBox : public Control<QListWidget> {
public:
    explicit ListBox(QWidget* parent = nullptr);

    // Index -1 appends (or, when Sorted, inserts in order).
    void AddItem(const QString& item, int index = -1);
    // Many items at once, each where AddItem would put it, in time that grows with n log n.
    void AddItems(const QStringList& items);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const;
    void setList(int index, const QString& text);
    int ListIndex() const { return currentRow(); }
    void setListIndex(int index);
    int TopIndex() const;
    void setTopIndex(int index);
    bool Sorted() const { return m_sorted; }
    void setSorted(bool on) { m_sorted = on; }
    // 0 single, 1 simple, 2 extended.
    int MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(int m);
    bool Selected(int index) const;
    void setSelected(int index, bool on);
    int SelCount() const;
    qint64 ItemData(int index) const;
    void setItemData(int index, qint64 data);
    QString Text() const { return ListIndex() >= 0 ? List(ListIndex()) : QString(); }
    // The height of one row in pixels, as the list reports it (for rows-per-list arithmetic).
    int itemHeightPixels() const;

    Event<> Click;
    Event<> DblClick;
    Event<int, int, float, float> MouseDown;
    Event<int, int, float, float> MouseUp;
    Event<int&, int> KeyDown;

    void copyDesign(const ListBox& from);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void applyColours() override;

private:
    void check(int index) const;
    bool m_sorted = false;
    int m_multiSelect = 0;
    bool m_focusing = false;
};

class ComboBox : public Control<QComboBox> {
public:
    explicit ComboBox(QWidget* parent = nullptr);

    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const;
    void setList(int index, const QString& text);
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index);
    bool Sorted() const { return m_sorted; }
    void setSorted(bool on) { m_sorted = on; }
    int Style() const { return m_style; }
    void setStyle(int s);
    bool Locked() const { return m_locked; }
    void setLocked(bool on) { m_locked = on; }
    QString Text() const { return currentText(); }
    // Style 2: selects the matching item (error 383 when none matches); Style 0: the edit text.
    void setText(const QString& t);
    qint64 ItemData(int index) const;
    void setItemData(int index, qint64 data);

    Event<> Click;
    Event<> Change;
    Event<> GotFocus;
    Event<> LostFocus;
    Event<> DropDown;
    Event<int&, int> KeyDown;

    void copyDesign(const ComboBox& from);

protected:
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showPopup() override;
    void applyColours() override;

private:
    void check(int index) const;
    bool m_sorted = false;
    bool m_locked = false;
    int m_style = 0;
};

// Where a new item goes in a sorted list (accent- and case-blind, then exact).
int sortedInsertPosition(const QStringList& items, const QString& item);

} // namespace sr::ui
