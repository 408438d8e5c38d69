// The Support tab: its controls, the update and account handlers and the account buttons' states.
#include "settings/support_tab.h"

#include <QFile>

#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/program_values.h"
#include "core/version.h"
#include "platform/ui/colour.h"
#include "platform/ui/shell.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/settings_reset.h"

namespace sr::settings {
namespace {

// The tab that place() puts its controls on.
constexpr int kSupportTabIndex = 3;
// OLE colours keep blue in the highest of the three bytes, so this is a dark blue, not a red.
constexpr std::int32_t kLinkBlue = 0xC00000;

// Builds the procedure name handed to Trap: "web_Click" gives "frmSett.web_Click".
std::string site(const char* procedure) {
    return std::string("frmSett.") + procedure;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A language text, or the control's design text when the language file has none.
QString textOr(const char* key, const QString& design) {
    // The text is looked up at each call and not kept, so a caption set later uses the language
    // text of that moment.
    const std::string t = LanguageIniText(key);
    return t.empty() ? design : Q(t);
}

// Creates a control as a child of the tab strip, sets its position and size, then assigns it to
// the Support tab. The name and index given here are what lookups such as those in NameControls
// use, so they are more than labels for the reader.
template <class T>
T* place(frmSett& f, const char* name, double left, double top, double width, double height, int index = -1) {
    T* c = f.add<T>(QString::fromLatin1(name), index, f.TabSt);
    c->Move(left, top, width, height);
    f.TabSt->placeOnTab(c, kSupportTabIndex);
    return c;
}

ui::Label* label(frmSett& f, const char* name, double left, double top, double width, double height,
                 const char* caption, int index = -1) {
    auto* l = place<ui::Label>(f, name, left, top, width, height, index);
    l->setCaption(QString::fromUtf8(caption));
    l->setBackStyle(0);
    // A height of 255 counts as one line: a label of 495 wraps, while one of 255 or 195 stays on a
    // single line.
    l->setWordWrapValue(height > 255);
    return l;
}

ui::lvButtons_H* button(frmSett& f, const char* name, double left, double top, double width, double height,
                        const char* caption) {
    auto* b = place<ui::lvButtons_H>(f, name, left, top, width, height);
    b->setCaption(QString::fromUtf8(caption));
    return b;
}

// Has no check of its own; the functions below that use it ask SettLoaded() first.
SupportTab& tab() {
    return Sett().Support;
}

std::string accountPage(const frmSett& f) {
    return f.run().SiteUrl + "/support/accountbridge.php";
}

// The verify button's idle caption and colour, and the posts button's colour.
void idleButtons(SupportTab& t) {
    t.btnCheckAccount->setCaption(textOr("sbtnCheckAccount", QStringLiteral("Verify my account")));
    t.btnCheckAccount->setBackColor(ui::vbButtonFace);
    t.btnMyPosts->setBackColor(ui::vbButtonFace);
}

// The button's back colour is itself the pending flag; there is no separate variable. Whatever
// repaints the button, such as idleButtons or SetAccountButton with another colour, also lets the
// next request through, so this colour must not be changed just for looks.
bool accountPending(const SupportTab& t) {
    return t.btnCheckAccount->BackColor() == ui::OleColor(kAccountPending);
}

// Starts either account request from what the fields hold now. The pending colour is set before
// the request goes out, so a second click on either button returns at the check above it. The
// colour is taken back elsewhere, by idleButtons or SetAccountButton.
void startAccountRequest(frmSett& f, bool posts) {
    SupportTab& t = f.Support;
    if (accountPending(t))
        return; // one account request at a time
    t.btnCheckAccount->setCaption(textOr("sbtnCheckAccountCheck", QStringLiteral("Checking...")));
    t.btnCheckAccount->setBackColor(kAccountPending);
    if (posts)
        t.btnMyPosts->setBackColor(kAccountPending);
    // Set before the call, so it already names this request when AccountActivity runs.
    AccountAction = posts ? "MyPosts" : "CheckAccount";
    f.supportLinks().AccountActivity(accountPage(f), posts ? "showposts" : "checkonly",
                                     t.txtSuppUser->Text().toStdString(), t.txtSuppPwd->Text().toStdString());
}

// Copies both fields to the settings and enables the account buttons only when neither is empty.
// While the dialog is not open, a text set by the program changes neither settings nor buttons;
// OpenSupportTab then sets the buttons from the stored values.
void CheckAccountFields(frmSett& f) {
    if (!f.dialogOpen())
        return;
    Trap(site("CheckAccountFields"), [&f] {
        SupportTab& t = f.Support;
        config::Settings& s = f.values();
        s.SupportUsername = t.txtSuppUser->Text().toStdString();
        s.SupportPassword = t.txtSuppPwd->Text().toStdString();
        const bool both = !s.SupportUsername.empty() && !s.SupportPassword.empty();
        t.btnCheckAccount->setEnabled(both);
        t.btnMyPosts->setEnabled(both);
    });
}

// Puts the caret after the last character and clears the selection, so typing adds to the text
// instead of replacing it. For "abc" the start is 3 and the length 0.
void caretToEnd(ui::TextBox* box) {
    box->setSelStart(int(box->Text().size()));
    box->setSelLength(0);
}

// Ties the controls to their handlers. `t` refers to the form's own SupportTab, so the captured
// references stay good after this function returns, but the form has to live as long as these
// events can fire. The controls must exist already, since their pointers are used at once.
void connect(frmSett& f) {
    SupportTab& t = f.Support;
    t.btCheckUpdate->Click.connect([&f] {
        try {
            // Both calls share one try, so a failed preparation also keeps the check from
            // starting.
            f.supportLinks().prepareManualCheck();
            f.supportLinks().IsUpToDate("manual");
        } catch (...) {
            // the check does not start; nothing is reported
        }
    });
    t.ckCheckUpdate->Click.connect([&f, &t] {
        // A value set by the program while the dialog is not open leaves the stored setting alone.
        if (!f.dialogOpen())
            return;
        Trap(site("ckCheckUpdate_Click"), [&f, &t] {
            const bool on = t.ckCheckUpdate->Value() == ui::vbChecked;
            f.values().CheckUpdate = on ? 1 : 0;
            // Keeps the update window's own box in step with this one.
            f.supportLinks().setUpdateWindowBox(on);
        });
    });
    t.cmbUpdateChannel->Click.connect([&f, &t] {
        Trap(site("cmbUpdateChannel_Click"), [&f, &t] {
            ui::ComboBox* c = t.cmbUpdateChannel;
            // The channel is stored as its position in the list, so the order of the items carries
            // meaning. findText gives -1 when no item matches the text.
            const int index = c->findText(c->Text(), Qt::MatchExactly);
            f.values().UpdateChannel = std::int16_t(index);
        });
    });
    t.txtSuppUser->GotFocus.connect(
        [&t] { Trap(site("txtSuppUser_GotFocus"), [&t] { caretToEnd(t.txtSuppUser); }); });
    t.txtSuppPwd->GotFocus.connect(
        [&t] { Trap(site("txtSuppPwd_GotFocus"), [&t] { caretToEnd(t.txtSuppPwd); }); });
    t.txtSuppUser->Change.connect(
        [&f] { Trap(site("txtSuppUser_Change"), [&f] { CheckAccountFields(f); }); });
    t.txtSuppPwd->Change.connect([&f] { Trap(site("txtSuppPwd_Change"), [&f] { CheckAccountFields(f); }); });
    t.btnCheckAccount->Click.connect([&f] {
        try {
            startAccountRequest(f, false);
        } catch (...) {
        }
    });
    t.btnMyPosts->Click.connect([&f] {
        try {
            startAccountRequest(f, true);
        } catch (...) {
        }
    });
    t.btnGoCreateAccount->Click.connect([&f] {
        try {
            ui::Shell::OpenUrl(Q(f.run().SiteUrl + "/support/ucp.php?mode=register"));
        } catch (...) {
        }
    });
    f.TimerCheckAccount.Tick.connect([&f] {
        Trap(site("TimerCheckAccount_Timer"), [&f] {
            // The timer works once per start: it stops itself at the first tick, and
            // StartAccountTimer has to enable it again for the next result.
            f.TimerCheckAccount.setEnabled(false);
            idleButtons(f.Support);
        });
    });
    t.btClearErrors->Click.connect([&f] {
        Trap(site("btClearErrors_Click"), [&f] {
            const QString errors = Q(config::inProgramFolder(f.run(), "Errors.txt"));
            // Runs only when the file is there, so a click with no error file does nothing.
            if (QFile::exists(errors))
                QFile::remove(errors);
        });
    });
    t.web->Click.connect([&f] {
        Trap(site("web_Click"), [&f] {
            // The three version numbers are joined without separators: 2, 0 and 5 give "205".
            const std::string digits = std::to_string(kVersionMajor) + std::to_string(kVersionMinor) +
                                       std::to_string(kVersionRevision);
            ui::Shell::OpenUrl(Q(f.run().SiteUrl + "/?srv=" + digits));
        });
    });
    // No Trap here, because btResetSett_Click sets its own.
    t.btResetSett->Click.connect([] { btResetSett_Click(); });
}

} // namespace

// Creates the tab's controls, then connects their events. Labels that no later code here needs are
// not kept in SupportTab and can be reached only by name and index.
void BuildSupportTab(frmSett& f) {
    SupportTab& t = f.Support;
    t.lblVersion = label(f, "lblVersion", 120, 380, 1935, 255, "Version:");
    t.lblVersionVal = label(f, "lblVersionVal", 2160, 375, 3375, 255, "");
    t.btCheckUpdate = button(f, "btCheckUpdate", 120, 600, 1695, 330, "Check for update");
    t.lblCheckUpdate =
        label(f, "lblCheckUpdate", 1890, 660, 3615, 240, "Available Internet connection required");
    t.ckCheckUpdate = place<ui::CheckBox>(f, "ckCheckUpdate", 120, 960, 5415, 495);
    t.ckCheckUpdate->setCaption(
        QStringLiteral("Check update (and support forum notifications, if required account "
                       "has been filled and verified) on startup"));
    t.lblUpdateChannel = label(f, "lblUpdateChannel", 120, 1500, 1500, 255, "Update channel:");
    t.cmbUpdateChannel = place<ui::ComboBox>(f, "cmbUpdateChannel", 1680, 1440, 3855, 315);
    // Style 2 is the drop-down list without free typing, so the box's text comes from its items.
    t.cmbUpdateChannel->setStyle(2);
    t.lblSupportAccount =
        label(f, "lblSupportAccount", 120, 1920, 5415, 495,
              "Support forum account (required for tracking error report directly sent from "
              "Stingrack to the support board)");
    // The account rows: the labels, the fields and the buttons share the width so that each text of both
    // shipped languages stays on one line.
    t.lblSuppUser = label(f, "lblSuppUser", 120, 2595, 1545, 255, "Username:");
    t.txtSuppUser = place<ui::TextBox>(f, "txtSuppUser", 1680, 2520, 1380, 375);
    t.btnCheckAccount = button(f, "btnCheckAccount", 3120, 2520, 2415, 375, "Verify my account");
    t.lblSuppPwd = label(f, "lblSuppPwd", 120, 2955, 1545, 255, "Password:");
    t.txtSuppPwd = place<ui::TextBox>(f, "txtSuppPwd", 1680, 2880, 1380, 375);
    t.txtSuppPwd->setPasswordChar(QStringLiteral("*"));
    t.btnMyPosts = button(f, "btnMyPosts", 3120, 2880, 2415, 375, "My support messages");
    // Both start disabled, until CheckAccountFields or OpenSupportTab finds a user name and a
    // password.
    for (ui::lvButtons_H* b : {t.btnCheckAccount, t.btnMyPosts})
        b->setEnabled(false);
    t.lblOnlyASCII = label(f, "lblOnlyASCII", 120, 3300, 5415, 195,
                           "(Only ASCII characters are allowed for username and password fields)");
    t.lblOnlyASCII->setAlignment(2);
    t.btnGoCreateAccount = button(f, "btnGoCreateAccount", 120, 3600, 5415, 375,
                                  "No account ? Go to support forum  to create you account");
    // The credits: who made the program, who edited it, thanks, and who wrote the interface's language.
    label(f, "lblDescription", 120, 4035, 5415, 255, "Created by:", 1);
    label(f, "lblDescription", 120, 4290, 5415, 255, "Edited by:", 3);
    label(f, "lblThx", 120, 4545, 5415, 255, "Special thanks to:");
    label(f, "lblIntLang", 120, 4800, 2640, 255, "English interface by:");
    label(f, "lblIntLang2", 2820, 4800, 2715, 255, "");
    // The lblDescription indexes identify the labels and do not follow their order on the tab.
    // NameControls relies on 2 being the label of the web box.
    label(f, "lblDescription", 120, 5055, 2100, 255, "Website", 2);
    t.web = place<ui::TextBox>(f, "web", 2280, 5055, 3015, 210);
    // The link is a text box: locked against typing, coloured like the dialog, and opened by its
    // Click handler.
    t.web->setLocked(true);
    t.web->setBackColor(ui::vbButtonFace);
    t.web->setForeColor(kLinkBlue);
    t.web->setFontName(QStringLiteral("Arial"));
    t.web->setFontSize(8.25);
    t.web->setMousePointer(99);
    if (QWidget* e = t.web->editor()) {
        // The current font is copied and only the underline is added, so its family and size are
        // kept.
        QFont font = e->font();
        font.setUnderline(true);
        e->setFont(font);
        e->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        e->setCursor(Qt::PointingHandCursor);
    }
    label(f, "lblDescription", 120, 5280, 5325, 1815,
          "Stingrack plays jingles, beds, effects and spots the instant a presenter presses a button.", 0);
    t.lblBassVer = label(f, "lblBassVer", 120, 7080, 5415, 195, "Audio library version bassver");
    t.btResetSett = button(f, "btResetSett", 120, 7320, 2175, 375, "Reset settings");
    t.btClearErrors = button(f, "btClearErrors", 3360, 7320, 2175, 375, "Delete \"Errors.txt\"");
    // Comes last, because connect uses the pointers filled in above.
    connect(f);
}

void OpenSupportTab(frmSett& f) {
    SupportTab& t = f.Support;
    // The status line keeps what the last update check found: the check at start runs while the dialog
    // is hidden, and opening it is when the user reads the outcome.
    const config::Settings& s = f.values();
    // The same rule as in CheckAccountFields, but read from the settings, since that function does
    // nothing while the dialog is not open.
    const bool both = !s.SupportUsername.empty() && !s.SupportPassword.empty();
    t.btnCheckAccount->setEnabled(both);
    t.btnMyPosts->setEnabled(both);
}

// A text that arrives before the dialog is loaded is dropped, not kept for later.
void SetCheckUpdateStatus(const std::string& text) {
    if (SettLoaded())
        tab().lblCheckUpdate->setCaption(Q(text));
}

void SetCheckUpdateBox(bool on) {
    if (SettLoaded())
        tab().ckCheckUpdate->setValue(on ? ui::vbChecked : ui::vbUnchecked);
}

// Shows the outcome of an account request on the verify button. A key without a language text
// keeps the present caption. A negative colour such as -1 means the normal button face, and any
// other is used as given. Any colour but the pending one also ends the pending state.
void SetAccountButton(const std::string& key, std::int32_t colour) {
    if (!SettLoaded())
        return;
    ui::lvButtons_H* b = tab().btnCheckAccount;
    const std::string caption = LanguageIniText(key);
    if (!caption.empty())
        b->setCaption(Q(caption));
    b->setBackColor(colour < 0 ? ui::vbButtonFace : ui::OleColor(colour));
}

void ResetAccountButtons() {
    if (SettLoaded())
        idleButtons(tab());
}

// Starts the wait after which the account buttons go back to their idle look.
void StartAccountTimer() {
    if (SettLoaded())
        Sett().TimerCheckAccount.setEnabled(true);
}

} // namespace sr::settings
