#pragma once
// Text box. Change is raised whenever the text changes, by the user or by code (not when the same text is
// written again). Locked boxes show their text read-only. KeyDown and KeyPress may clear their key so the box
// never sees it; a KeyPress handler that changes the key types the new one. MultiLine boxes wrap and take
// Enter.
#include "platform/ui/control.h"
#include "platform/ui/event.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedLayout>

namespace sr::ui {

class TextBox : public Control<QWidget> {
public:
    explicit TextBox(QWidget* parent = nullptr);

    QString Text() const;
    void setText(const QString& t);
    bool Locked() const { return m_locked; }
    void setLocked(bool on);
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int n);
    bool MultiLine() const { return m_multiLine; }
    void setMultiLine(bool on);
    // A password box shows this character for every one typed (empty: plain text).
    QString PasswordChar() const { return m_passwordChar; }
    void setPasswordChar(const QString& c);
    // 0 left, 1 right, 2 centre.
    int Alignment() const { return m_alignment; }
    void setAlignment(int a);
    int SelStart() const;
    void setSelStart(int pos);
    int SelLength() const;
    void setSelLength(int n);
    QString SelText() const;
    void setSelText(const QString& t);

    Event<> Change;
    Event<int&, int> KeyDown;
    Event<int&, int> KeyUp;
    Event<int&> KeyPress;
    Event<> GotFocus;
    Event<> LostFocus;
    Event<> Click;
    Event<> DblClick;

    QWidget* editor() const;
    void copyDesign(const TextBox& from);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void applyColours() override;

private:
    QLineEdit* m_line;
    QPlainTextEdit* m_multi;
    QStackedLayout* m_stack;
    bool m_locked = false, m_multiLine = false;
    int m_maxLength = 0, m_alignment = 0;
    QString m_passwordChar;
    QString m_lastText;
    void textChanged();
};

} // namespace sr::ui
