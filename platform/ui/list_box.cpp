/*
 * Gives Qt's list and combo widgets the toolkit's interface: items addressed by index, optional
 * sorted insertion, and events raised for the program. Adding, removing and clearing items runs
 * with signals blocked, so it raises no Click, while setListIndex() leaves signals on and a
 * changed selection does raise one. Sorted insertion searches by halving and depends on the items
 * already being in the order of the shared sort rule. The input handlers raise events before or
 * after Qt's own handling, and that order decides what a program's handler sees.
 */
#include "platform/ui/list_box.h"

#include "platform/error/vb_error.h"
#include "platform/ui/focus_mark.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/twips.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

namespace sr::ui {

namespace {
// Event coordinates are passed in twips: at 15 twips per pixel, 10 pixels become 150.
float tw(double px) {
    return static_cast<float>(px * TwipsPerPixel());
}

// Never returns, so callers use it as a guard and carry on without a return of their own.
void badIndex() {
    throw VbError(381, "Invalid property array index");
}

} // namespace

namespace {
// Letters without their accents, in lower case: "Éclair" sorts with "eclair".
QString sortKey(const QString& s) {
    // Form D splits an accented letter into its base letter and a combining mark, and the loop
    // then drops the mark: "É" becomes "E" plus an accent, and ends as "e".
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toCaseFolded();
    return out;
}

} // namespace

namespace {
// After the last entry that sorts before or with `item`, found by halving: the list is kept sorted, and
// a list of thousands of palettes is filled one name at a time.
template <class TextAt> int insertPosition(int count, const TextAt& textAt, const QString& item) {
    // Everything before low sorts before or with the item, everything from high on sorts after it.
    // Inserting "eclair" into Apple, Éclair, Zoo: mid 1 has an equal key but its text compares
    // greater, so high becomes 1; mid 0 sorts before, so low becomes 1 and the result is 1.
    const QString key = sortKey(item);
    int low = 0, high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const QString other = textAt(mid);
        const int c = sortKey(other).compare(key);
        // Equal keys are decided by the plain text, and an identical text goes after those already
        // there.
        if (c < 0 || (c == 0 && other.compare(item) <= 0))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}
} // namespace

// Applies the widgets' sort rule to a plain string list, which must already be in that order; an
// empty list gives 0.
int sortedInsertPosition(const QStringList& items, const QString& item) {
    return insertPosition(
        int(items.size()), [&](int i) { return items[i]; }, item);
}

// ---- ListBox ----

ListBox::ListBox(QWidget* parent) : Control<QListWidget>(parent) {
    m_backColor = vbWindowBackground;
    m_foreColor = vbWindowText;
    setSelectionMode(QAbstractItemView::SingleSelection);
    // This one connection serves both the user's choice and setListIndex(), so neither has to
    // raise Click itself.
    QObject::connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (!m_focusing)
            Click.raise();
    });
    applyColours();
}

// The toolkit makes the first line current when the keyboard reaches a list without one: nobody chose it,
// so it raises no click.
void ListBox::paintEvent(QPaintEvent* e) {
    // Painted by Qt first, so that the mark ends up on top of the items.
    QListWidget::paintEvent(e);
    // The current line's own focus frame is a shade of the selection, too faint to see.
    drawFocusMarkIfFocused(*this, *viewport());
}

void ListBox::focusInEvent(QFocusEvent* e) {
    m_focusing = true;
    QListWidget::focusInEvent(e);
    m_focusing = false;
    viewport()->update(); // the mark runs round the whole view, not only the current line
}

void ListBox::focusOutEvent(QFocusEvent* e) {
    QListWidget::focusOutEvent(e);
    viewport()->update();
}

void ListBox::check(int index) const {
    if (index < 0 || index >= count())
        badIndex();
}

void ListBox::AddItem(const QString& item, int index) {
    // An index equal to count() is allowed and appends.
    if (index < -1 || index > count())
        badIndex();
    const QSignalBlocker block(this); // adding moves no selection the program should hear of
    // An index given by the caller is used as it is, even in a sorted list.
    if (index == -1)
        index = m_sorted ? insertPosition(
                               count(), [this](int i) { return this->item(i)->text(); }, item)
                         : count();
    insertItem(index, item);
}

void ListBox::AddItems(const QStringList& items) {
    const QSignalBlocker block(this);
    if (!m_sorted) {
        addItems(items);
        return;
    }
    // Sorted once with the keys made once; a stable sort places equal names as adding them in turn does.
    struct Entry {
        QString key, text;
    };
    std::vector<Entry> all;
    all.reserve(std::size_t(count() + items.size()));
    for (int i = 0; i < count(); ++i)
        all.push_back({sortKey(item(i)->text()), item(i)->text()});
    for (const QString& t : items)
        all.push_back({sortKey(t), t});
    // Must order exactly as insertPosition() does, key first and then text, because later single
    // insertions search the result by halving.
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.text.compare(b.text) < 0;
    });
    QStringList texts;
    texts.reserve(qsizetype(all.size()));
    // The texts are moved out, so the entries hold nothing useful after this loop.
    for (Entry& e : all)
        texts.push_back(std::move(e.text));
    clear();
    addItems(texts);
}

void ListBox::RemoveItem(int index) {
    check(index);
    const int before = currentRow();
    {
        const QSignalBlocker block(this);
        // takeItem() hands the item over to the caller, so it has to be deleted here.
        delete takeItem(index);
    }
    // Qt makes a neighbour current when the current row goes. The list is left without a selection
    // instead, and the block keeps that from raising Click.
    if (index == before) {
        const QSignalBlocker block(this);
        setCurrentRow(-1);
    }
}

void ListBox::Clear() {
    const QSignalBlocker block(this);
    clear();
}

QString ListBox::List(int index) const {
    if (index < 0 || index >= count())
        return QString(); // reading past the end gives an empty text, as the toolkit does
    return item(index)->text();
}

void ListBox::setList(int index, const QString& text) {
    check(index);
    item(index)->setText(text);
}

void ListBox::setListIndex(int index) {
    if (index < -1 || index >= count())
        throw VbError(380, "Invalid property value");
    // Setting the index it already has raises no Click.
    if (index == currentRow())
        return;
    setCurrentRow(index);
    // Having no current row does not by itself take the highlight off a selected one.
    if (index == -1)
        clearSelection();
}

int ListBox::TopIndex() const {
    // Looks up the item just inside the top left corner of the view; with no item there, as in an
    // empty list, the answer is 0.
    const QListWidgetItem* top = itemAt(2, 2);
    return top ? row(top) : 0;
}

void ListBox::setTopIndex(int index) {
    // A bad index is ignored here, unlike in the indexed item methods, which throw.
    if (index < 0 || index >= count())
        return;
    scrollToItem(item(index), QAbstractItemView::PositionAtTop);
}

void ListBox::setMultiSelect(int m) {
    m_multiSelect = m;
    setSelectionMode(m == 1   ? QAbstractItemView::MultiSelection
                     : m == 2 ? QAbstractItemView::ExtendedSelection
                              : QAbstractItemView::SingleSelection);
}

bool ListBox::Selected(int index) const {
    check(index);
    return item(index)->isSelected();
}

void ListBox::setSelected(int index, bool on) {
    check(index);
    if (item(index)->isSelected() == on)
        return;
    item(index)->setSelected(on);
    // With single selection, making the row current raises Click through the currentRowChanged
    // connection, so raising it here as well would give two. With multiple selection the current
    // row stays where it is and the event is raised directly.
    if (m_multiSelect == 0 && on)
        setCurrentRow(index);
    else
        Click.raise();
}

int ListBox::itemHeightPixels() const {
    if (count() > 0) {
        // The hint comes from a real row, so an empty list falls back to an estimate from the
        // font: a font height of 16 gives 18.
        const int h = sizeHintForRow(0);
        if (h > 0)
            return h;
    }
    return fontMetrics().height() + 2;
}

int ListBox::SelCount() const {
    return static_cast<int>(selectedItems().size());
}

qint64 ListBox::ItemData(int index) const {
    check(index);
    // An item whose data was never set reads as 0.
    return item(index)->data(Qt::UserRole).toLongLong();
}

void ListBox::setItemData(int index, qint64 data) {
    check(index);
    item(index)->setData(Qt::UserRole, data);
}

void ListBox::mousePressEvent(QMouseEvent* e) {
    // Raised before Qt handles the press, so a MouseDown handler still sees the old selection and
    // any Click comes after it. MouseUp is raised after Qt's handling for the same order at the
    // other end.
    MouseDown.raise(buttonBit(e->button()), shiftBits(e->modifiers()), tw(e->position().x()),
                    tw(e->position().y()));
    QListWidget::mousePressEvent(e);
}

void ListBox::mouseReleaseEvent(QMouseEvent* e) {
    QListWidget::mouseReleaseEvent(e);
    MouseUp.raise(buttonBit(e->button()), shiftBits(e->modifiers()), tw(e->position().x()),
                  tw(e->position().y()));
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    DblClick.raise();
}

void ListBox::keyPressEvent(QKeyEvent* e) {
    int code = vbKeyCode(e);
    KeyDown.raise(code, shiftBits(e->modifiers()));
    // KeyDown can change the code, and a handler that sets it to 0 keeps the key from the list. A
    // key that had no code to begin with stops here too.
    if (code == 0)
        return;
    QListWidget::keyPressEvent(e);
}

// Copies settings only, not the items. The selection mode goes through its setter because Qt has
// to be told of it as well.
void ListBox::copyDesign(const ListBox& from) {
    m_sorted = from.m_sorted;
    setMultiSelect(from.m_multiSelect);
    m_backColor = from.m_backColor;
    m_foreColor = from.m_foreColor;
    applyColours();
}

void ListBox::applyColours() {
    QPalette p = palette();
    // Item views paint their background from Base, not from Window as a label does.
    p.setColor(QPalette::Base, toQColor(m_backColor));
    p.setColor(QPalette::Text, toQColor(m_foreColor));
    setPalette(p);
}

// ---- ComboBox ----

ComboBox::ComboBox(QWidget* parent) : Control<QComboBox>(parent) {
    m_backColor = vbWindowBackground;
    m_foreColor = vbWindowText;
    setStyle(0);
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::StrongFocus);
    // An index of -1 means that nothing is selected any more, which is not a click.
    QObject::connect(this, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            Click.raise();
    });
    QObject::connect(this, &QComboBox::editTextChanged, this, [this](const QString&) {
        if (m_style == 0)
            Change.raise();
    });
    applyColours();
}

void ComboBox::check(int index) const {
    if (index < 0 || index >= count())
        badIndex();
}

void ComboBox::setStyle(int s) {
    m_style = s;
    // Switching between editable and not can change the text, which must not reach the program as
    // Change or Click.
    const QSignalBlocker block(this);
    setEditable(s == 0);
    // An editable box gets a new line edit, which does not know the accessible name of the box. In
    // the other styles there is none.
    if (lineEdit())
        lineEdit()->setAccessibleName(accessibleName());
}

void ComboBox::AddItem(const QString& item, int index) {
    if (index < -1 || index > count())
        badIndex();
    const QSignalBlocker block(this);
    // Text and index are read before the insertion, since it can change both.
    const QString edit = currentText();
    const int cur = currentIndex();
    if (index == -1)
        index = m_sorted ? insertPosition(
                               count(), [this](int i) { return itemText(i); }, item)
                         : count();
    insertItem(index, item);
    // Adding never selects: the list index stays where it was (Qt selects the first item it gets).
    if (cur < 0) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(edit);
    }
}

void ComboBox::RemoveItem(int index) {
    check(index);
    const QSignalBlocker block(this);
    const int cur = currentIndex();
    removeItem(index);
    // Only removing the current entry clears the selection. With entry 3 current, removing entry 1
    // leaves the same entry current, now at index 2.
    if (cur == index)
        setCurrentIndex(-1);
}

void ComboBox::Clear() {
    const QSignalBlocker block(this);
    clear();
    // Typed text is not an item, so it is emptied separately.
    if (isEditable())
        setEditText(QString());
}

QString ComboBox::List(int index) const {
    if (index < 0 || index >= count())
        return QString();
    return itemText(index);
}

void ComboBox::setList(int index, const QString& text) {
    check(index);
    setItemText(index, text);
}

void ComboBox::setListIndex(int index) {
    if (index < -1 || index >= count())
        throw VbError(380, "Invalid property value");
    if (index == currentIndex())
        return;
    setCurrentIndex(index);
    if (index == -1 && isEditable())
        setEditText(QString());
}

void ComboBox::setText(const QString& t) {
    if (m_style == 2) {
        // The match covers the whole text and ignores case, so "red" selects an entry "Red". The
        // choice then goes through setListIndex() and raises Click if the index changes; a text
        // that is not in the list throws.
        const int i = findText(t, Qt::MatchFixedString);
        if (i < 0)
            throw VbError(383, "'Text' property is read-only");
        setListIndex(i);
        return;
    }
    // Writing the text already shown raises no Change.
    if (t != currentText())
        setEditText(t);
}

qint64 ComboBox::ItemData(int index) const {
    check(index);
    return itemData(index).toLongLong();
}

void ComboBox::setItemData(int index, qint64 data) {
    check(index);
    // The class name is needed: an unqualified call would find this method again and recurse
    // without end.
    QComboBox::setItemData(index, data);
}

void ComboBox::wheelEvent(QWheelEvent* e) {
    if (m_locked) {
        e->ignore(); // let the container scroll
        return;
    }
    QComboBox::wheelEvent(e);
}

void ComboBox::keyPressEvent(QKeyEvent* e) {
    // A key without a key code of its own (":", "?") is only typed; a handler that clears a code drops it.
    const int original = vbKeyCode(e);
    int code = original;
    if (original != 0)
        KeyDown.raise(code, shiftBits(e->modifiers()));
    // The code from before the event tells the two zeros apart: ":" starts at 0 and goes on to be
    // typed, while Delete starts at 46 and stops here if a handler set it to 0. The lock is read
    // after KeyDown, so a handler can still change it for this very key.
    if ((original != 0 && code == 0) || m_locked) {
        // A key refused by the lock is passed on to the parent; one dropped by a handler counts as
        // handled and goes no further.
        if (m_locked)
            e->ignore();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void ComboBox::mousePressEvent(QMouseEvent* e) {
    if (m_locked && !hasFocus())
        setFocus(Qt::MouseFocusReason); // focus handlers unlock the box before the press goes on
    // Tested again because taking the focus raises GotFocus, whose handler may have cleared the
    // lock.
    if (m_locked) {
        e->ignore();
        return;
    }
    QComboBox::mousePressEvent(e);
}

void ComboBox::focusInEvent(QFocusEvent* e) {
    QComboBox::focusInEvent(e);
    // Raised after Qt's own handling, so a handler runs when the box has already taken the focus.
    GotFocus.raise();
}

void ComboBox::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    LostFocus.raise();
}

void ComboBox::showPopup() {
    // A locked box neither opens nor raises DropDown.
    if (m_locked)
        return;
    // Raised before the list opens, so a handler can still fill or change the entries.
    DropDown.raise();
    QComboBox::showPopup();
}

void ComboBox::copyDesign(const ComboBox& from) {
    m_sorted = from.m_sorted;
    m_locked = from.m_locked;
    // Uses the setter so that the box also becomes editable or not; the items are not copied.
    setStyle(from.m_style);
    m_backColor = from.m_backColor;
    m_foreColor = from.m_foreColor;
    applyColours();
}

void ComboBox::applyColours() {
    QPalette p = palette();
    p.setColor(QPalette::Base, toQColor(m_backColor));
    p.setColor(QPalette::Text, toQColor(m_foreColor));
    setPalette(p);
}

} // namespace sr::ui
