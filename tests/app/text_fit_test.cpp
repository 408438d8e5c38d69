// Every text of every window of the assembled player fits its control, in the language the build names
// (SR_FIT_LANGUAGE): each window is shown at its opening size (the settings dialog and the main window tab
// by tab, the main window also at its smallest and at a large size) and every shown label, drawn button,
// check box and option button is measured with the font it draws with. A text is whole when it fits the
// control's text area (a word longer than the area counts), lies inside every container above it and is not
// covered by a control beside it; no other control reaches beyond its container, and a drop-down list's
// shown item fits its face. When
// STINGRACK_FIT_SHOTS names a folder, each window's pixels are saved there.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <functional>

#include "app/backup_wiring.h"
#include "app/program_state.h"
#include "backup/backup_busy.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/startup/startup_hooks.h"
#include "editing/search_window.h"
#include "effects/frm_fx.h"
#include "live/frm_mixer.h"
#include "live/live_source.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/stop_tabs.h"
#include "midi/midi_learn.h"
#include "midi/midi_learn_dialogs.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ss_tab.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/frm_shortcuts.h"
#include "tests/app/player_fixture.h"

#include <gtest/gtest.h>

namespace {

// The panes through which a window scrolls its contents.
bool scrolls(const QWidget* w) {
    return w->objectName() == QLatin1String("picIntContainer");
}

// The text a control draws and where (its own coordinates); no text for other widgets.
struct Drawn {
    QString text;
    QRect area;  // where the text must fit
    QRect ink;   // the glyphs, placed as the control places them
    QRect whole; // what must be seen: the text, with a box's indicator
};

// The glyphs of `text` laid out in `area` as `flags` place them: wrapped lines by their line boxes, a
// single line by its ink (a descent that no glyph uses may fall outside).
QRect inkOf(const QFontMetrics& fm, const QRect& area, int flags, const QString& text) {
    if ((flags & Qt::TextWordWrap) || text.contains('\n'))
        return fm.boundingRect(area, flags, text);
    const QRect tight = fm.tightBoundingRect(text);
    const int width = fm.horizontalAdvance(text);
    const int left = flags & Qt::AlignRight     ? area.right() + 1 - width
                     : flags & Qt::AlignHCenter ? area.left() + (area.width() - width) / 2
                                                : area.left();
    const int top = flags & Qt::AlignVCenter ? area.top() + (area.height() - fm.height()) / 2 : area.top();
    const int baseline = top + fm.ascent();
    return QRect(left + tight.left(), baseline + tight.top(), tight.width(), tight.height());
}

Drawn drawnText(QWidget* w) {
    Drawn d;
    const QFontMetrics fm(w->font());
    if (auto* b = dynamic_cast<sr::ui::lvButtons_H*>(w)) {
        const QFontMetrics caption(b->captionFont());
        d.text = b->displayText();
        d.area = b->captionRect();
        d.ink = inkOf(caption, d.area, Qt::AlignCenter | Qt::TextWordWrap, d.text);
        // One line that fits needs no wrapping: measure its glyphs.
        if (!d.text.contains('\n') && caption.horizontalAdvance(d.text) <= d.area.width())
            d.ink = inkOf(caption, d.area, Qt::AlignCenter, d.text);
        // The raised edge is drawn over the face; a line may use the face up to it, below a lamp's room.
        d.area = b->rect().adjusted(1, 1 + b->CaptionTop(), -1, -1);
        d.whole = d.ink;
    } else if (auto* l = dynamic_cast<sr::ui::Label*>(w)) {
        d.text = l->text();
        // An indent keeps the text off the edge it is aligned to.
        d.area = l->contentsRect();
        const int indent = std::max(l->indent(), 0);
        if (l->alignment() & Qt::AlignRight)
            d.area.setRight(d.area.right() - indent);
        else if (l->alignment() & Qt::AlignLeft)
            d.area.setLeft(d.area.left() + indent);
        d.ink = inkOf(fm, d.area, int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0), d.text);
        d.whole = d.ink;
    } else if (auto* c = dynamic_cast<QAbstractButton*>(w);
               c && (dynamic_cast<QCheckBox*>(w) || dynamic_cast<QRadioButton*>(w))) {
        d.text = QString(c->text()).replace(QRegularExpression("&(.)"), "\\1");
        QStyleOptionButton opt;
        opt.initFrom(c);
        opt.text = c->text();
        const bool check = dynamic_cast<QCheckBox*>(w) != nullptr;
        const QRect contents = c->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, c);
        const QRect indicator = c->style()->subElementRect(
            check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &opt, c);
        d.area = c->rect();
        d.ink = inkOf(fm, contents, Qt::AlignLeft | Qt::AlignVCenter, d.text);
        d.whole = d.ink.united(indicator);
    }
    return d;
}

// Controls that show the user's own names and paths, which no size fits.
bool userText(const QWidget* w) {
    static const QStringList names{"b_jingle", "lblSampleDir", "txtDisPal", "lblTAFile"};
    return names.contains(w->objectName());
}

QString nameOf(const QWidget* w) {
    return w->accessibleDescription().isEmpty() ? w->objectName() : w->accessibleDescription();
}

// What keeps the texts of `window` from being read whole, one line per fault.
QStringList faultsOf(QWidget* window, const QString& view) {
    QStringList faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        const Drawn d = drawnText(w);
        if (d.text.trimmed().isEmpty() || userText(w))
            continue;
        // Another tab's controls are parked far off to one side.
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        if (inWindow.right() < 0 || inWindow.left() >= window->width())
            continue;
        const QString at = view + ": " + nameOf(w) + " \"" + QString(d.text).replace('\n', "\\n") + "\"";
        // A glyph's bearing may reach a pixel beyond.
        if (!d.area.adjusted(-1, -1, 1, 1).contains(d.ink)) {
            faults << QString("%1 needs %2,%3 %4x%5 in %6,%7 %8x%9")
                          .arg(at)
                          .arg(d.ink.x())
                          .arg(d.ink.y())
                          .arg(d.ink.width())
                          .arg(d.ink.height())
                          .arg(d.area.x())
                          .arg(d.area.y())
                          .arg(d.area.width())
                          .arg(d.area.height());
            continue;
        }
        bool cut = false;
        for (QWidget* c = w->parentWidget(); c && !cut; c = c->parentWidget()) {
            const QRect seen(w->mapTo(c, d.whole.topLeft()), d.whole.size());
            // What a scrolling pane holds may lie beyond its edge, but not across it.
            if (scrolls(c) ? c->rect().intersects(seen) && !c->rect().contains(seen)
                           : !c->rect().contains(seen)) {
                faults << QString("%1 is cut by %2 (%3,%4 %5x%6 in %7x%8)")
                              .arg(at, c == window ? QString("the window") : nameOf(c))
                              .arg(seen.x())
                              .arg(seen.y())
                              .arg(seen.width())
                              .arg(seen.height())
                              .arg(c->width())
                              .arg(c->height());
                cut = true;
            }
            if (c == window || scrolls(c))
                break;
        }
        if (cut)
            continue;
        // A control beside it drawn above it must leave the text free.
        const QList<QWidget*> siblings =
            w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const QRect ink = QRect(w->mapToParent(d.whole.topLeft()), d.whole.size()).adjusted(1, 1, -1, -1);
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            QWidget* s = siblings[i];
            if (s->isWindow() || !s->isVisibleTo(window))
                continue;
            // A transparent label covers only with its own text.
            const auto* label = dynamic_cast<const sr::ui::Label*>(s);
            const QRect cover =
                label && label->BackStyle() == 0
                    ? QRect(s->mapToParent(drawnText(s).ink.topLeft()), drawnText(s).ink.size())
                    : s->geometry();
            if (!cover.intersects(ink) || (label && label->BackStyle() == 0 && drawnText(s).text.isEmpty()))
                continue;
            faults << QString("%1 is covered by %2").arg(at, nameOf(s));
            break;
        }
    }
    return faults;
}

// The controls of `window` that reach beyond the container they stand in: a list's arrow or a slider's
// end cut off. What a scrolling pane holds is left to the text check.
QStringList spillsOf(QWidget* window, const QString& view) {
    QStringList faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QWidget* in = w->parentWidget();
        if (!w->isVisibleTo(window) || w->window() != window || w->isWindow() || scrolls(in) ||
            w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // A parked control stands wholly outside its container; a label's box is free while its text is
        // whole.
        if (!in->rect().intersects(w->geometry()) || dynamic_cast<sr::ui::Label*>(w))
            continue;
        if (!in->rect().contains(w->geometry()))
            faults << QString("%1: %2 reaches beyond %3 (%4,%5 %6x%7 in %8x%9)")
                          .arg(view, nameOf(w), in == window ? QString("the window") : nameOf(in))
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height())
                          .arg(in->width())
                          .arg(in->height());
    }
    return faults;
}

// The drop-down lists of `window` whose shown item is wider than the list's closed face. Lists the user
// types in hold the user's own text.
QStringList itemsOf(QWidget* window, const QString& view) {
    QStringList faults;
    for (auto* c : window->findChildren<sr::ui::ComboBox*>()) {
        const QRect inWindow(c->mapTo(window, QPoint(0, 0)), c->size());
        if (!c->isVisibleTo(window) || c->window() != window || c->isEditable() || inWindow.right() < 0 ||
            inWindow.left() >= window->width())
            continue;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.frame = c->hasFrame();
        const QRect field =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        if (const int need = QFontMetrics(c->font()).horizontalAdvance(c->currentText());
            need > field.width() + 1)
            faults << QString("%1: %2 \"%3\" needs %4 px in %5")
                          .arg(view, nameOf(c), c->currentText())
                          .arg(need)
                          .arg(field.width());
    }
    return faults;
}

void saveShot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("STINGRACK_FIT_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    QPixmap shot = window->grab();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (QScreen* s = QGuiApplication::primaryScreen())
            shot = s->grabWindow(0);
    const QString file = folder + "/" + QString::fromUtf8(SR_FIT_LANGUAGE) + "-" + name;
    shot.save(file + ".png");
    // A scrolling pane's whole contents, what lies beyond its edge included.
    for (QWidget* pane : window->findChildren<QWidget*>(QStringLiteral("picIntFrame")))
        if (QWidget* in = pane->parentWidget();
            pane->isVisibleTo(window) && pane->window() == window && scrolls(in) &&
            window->rect().intersects(QRect(in->mapTo(window, QPoint(0, 0)), in->size())))
            pane->grab().save(file + " (whole pane).png");
}

void settle() {
    sr::testing::pumpUntil(150, [] { return false; });
}

class TextFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "test_app_text_fit";
        static char* argv[] = {arg0, nullptr};
        app = new QApplication(argc, argv);
        folder = new QTemporaryDir;
        sr::testing::writeTone(folder->filePath("a.wav"), 0.5);
        // Item sizes as a used program folder shows them: kilobytes with decimals.
        QByteArray ini =
            "Sealed=0\r\nPaletteIndex=A\r\nConfirmExit=0\r\nCheckUpdate=0\r\nLanguage=" SR_FIT_LANGUAGE
            "\r\n";
        ini += "[Notes]\r\nText=" + QByteArray(2700, 'x') + "\r\n";
        result = sr::testing::startPlayer(*folder, ini, "[A]\r\nPath_0=a.wav\r\n");
        sr::ui::DialogScript::enable();
    }
    static void TearDownTestSuite() {
        sr::ui::DialogScript::disable();
        sr::midi::UnloadLearnDialogs();
        sr::app::DisassemblePlayer(*sr::testing::assembled);
        delete folder;
    }

    // Shows a window through `open`, which may run a modal loop, and measures it while it shows.
    static QStringList measureWhile(const std::function<void()>& open,
                                    const std::function<QWidget*()>& window, const QString& view) {
        QStringList faults;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            // The opening may handle events before the window shows.
            sr::testing::pumpUntil(10000, [&] { return window() && window()->isVisible(); });
            QWidget* w = window();
            seen = w && w->isVisible();
            if (seen) {
                faults = measure(w, view);
                w->close();
            }
        });
        open();
        sr::testing::pumpUntil(5000, [&] { return seen; });
        settle();
        if (!seen)
            faults << view + ": never showed";
        return faults;
    }

    static QStringList measure(QWidget* w, const QString& view) {
        settle();
        saveShot(w, view);
        return faultsOf(w, view) + spillsOf(w, view) + itemsOf(w, view);
    }

    static void openSettings() {
        if (sr::settings::Sett().dialog().SettingsOpen != 1 || !sr::settings::Sett().isVisible()) {
            sr::settings::Sett().dialog().SettingsOpen = 0;
            sr::settings::OpenSettings(sr::app::ProgramDialogState(*sr::testing::assembled));
        }
        sr::testing::pumpUntil(5000, [] { return sr::settings::Sett().isVisible(); });
    }

    static inline QApplication* app = nullptr;
    static inline QTemporaryDir* folder = nullptr;
    static inline sr::startup::StartResult result{};
};

TEST_F(TextFit, TheMainWindowTabByTabAtItsOpeningSmallestAndLargeSizes) {
    ASSERT_EQ(result, sr::startup::StartResult::Running);
    auto& main = sr::mainwindow::MainForm();
    const QSize opening = main.size();
    // The display's status icons, as an error kept and an announcement armed show them.
    auto* error = main.get<sr::ui::Label>("lblErr");
    auto* announce = main.get<sr::ui::Label>("lblTa");
    ASSERT_TRUE(error && announce);
    const QString errorCaption = error->Caption();
    error->setCaption(QStringLiteral("x"));
    QStringList faults;
    for (const QSize size : {opening, main.minimumSize(), QSize(1600, 1000)}) {
        main.resize(size);
        sr::testing::pumpUntil(5000, [&] { return main.size() == size; });
        for (int tab = 0; tab < 4; ++tab) {
            sr::mainwindow::ckTab_MouseDown(sr::app::ProgramSettings(*sr::testing::assembled),
                                            sr::app::ProgramTheme(*sr::testing::assembled),
                                            sr::app::ProgramGrid(*sr::testing::assembled), tab);
            for (sr::ui::Label* icon : {error, announce})
                icon->setVisible(true);
            faults << measure(
                &main, QString("main window %1x%2 tab %3").arg(main.width()).arg(main.height()).arg(tab));
        }
    }
    main.resize(opening);
    for (sr::ui::Label* icon : {error, announce})
        icon->setVisible(false);
    error->setCaption(errorCaption);
    sr::mainwindow::ckTab_MouseDown(sr::app::ProgramSettings(*sr::testing::assembled),
                                    sr::app::ProgramTheme(*sr::testing::assembled),
                                    sr::app::ProgramGrid(*sr::testing::assembled), 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(TextFit, TheSettingsDialogTabByTabAndTheWindowsItOpens) {
    openSettings();
    auto& sett = sr::settings::Sett();
    ASSERT_TRUE(sett.isVisible());
    QStringList faults;
    for (int tab = 0; tab < sett.TabSt->Tabs(); ++tab) {
        if (!sett.TabSt->TabVisible(tab))
            continue;
        sett.TabSt->setTab(tab);
        faults << measure(&sett, QString("settings tab %1").arg(tab));
    }
    sett.TabSt->setTab(0);
    // The windows it opens.
    sr::live::LiveSourceState& live = sr::testing::assembled->one<sr::live::LiveSourceState>();
    sr::live::ShowMixer(live); // at its opening size
    faults << measure(&sr::live::Mixer(live), "audio devices");
    sr::live::Mixer(live).close();
    sr::ui::DialogScript::pushFile(folder->filePath("out"));
    faults << measureWhile([&] { sett.btExport->simulateClick(); },
                           [] { return &sr::app::boundBackupCommands(*sr::testing::assembled).chooser(); },
                           "backup chooser");
    sr::settings::ShowShortcutList(sett.values(), sett.run(), sett.startup().mainWindow());
    faults << measure(&sr::settings::Shortcuts(), "shortcut list");
    sr::settings::Shortcuts().close();
    sr::mainwindow::ShowMinViewEditor(&sett, sett.values(), sett.windowValues(), sett.x(), sett.y());
    faults << measure(&sr::mainwindow::MinViewElmts(sett.values(), sett.windowValues()),
                      "minimal-view editor");
    sr::mainwindow::MinViewElmts(sett.values(), sett.windowValues()).close();
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(TextFit, TheEffectsEditorSearchWindowAndLearnDialogs) {
    QStringList faults;
    auto& fx = sr::effects::FX();
    ASSERT_TRUE(fx.Fill(sr::app::ProgramEffects(*sr::testing::assembled),
                        sr::app::ProgramSettings(*sr::testing::assembled), 0));
    fx.Show(sr::ui::vbModeless, &sr::mainwindow::MainForm());
    faults << measure(&fx, "effects editor");
    fx.close();
    sr::editing::SearchWindow().show();
    faults << measure(&sr::editing::SearchWindow(), "search window");
    sr::editing::HideSearchWindow();
    sr::midi::LearnDialog* dialogs[] = {&sr::midi::frmMIDIButton(), &sr::midi::frmMIDIScroll(),
                                        &sr::midi::frmMIDIFader(), &sr::midi::frmMIDIReset()};
    for (sr::midi::LearnDialog* d : dialogs) {
        d->Show(sr::ui::vbModeless, &sr::mainwindow::MainForm());
        faults << measure(d, "learn dialog " + d->objectName());
        d->btCancel->Click.raise();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// A message box with a short text is still wide enough for its title.
TEST_F(TextFit, AShortMessageKeepsItsTitleWhole) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        sr::testing::pumpUntil(5000,
                               [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); });
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        seen = box != nullptr;
        if (!box)
            return;
        QFont caption = box->font();
        caption.setBold(true);
        // Beside the title the window manager draws its buttons and borders.
        EXPECT_GE(box->width(), QFontMetrics(caption).horizontalAdvance(box->windowTitle()) + 100)
            << box->windowTitle().toStdString() << " over a box " << box->width() << " wide";
        saveShot(box, "message box");
        box->accept();
    });
    sr::ui::MsgBox("Backup done.", sr::ui::vbInformation, "Stingrack");
    EXPECT_TRUE(seen);
}

} // namespace
