#pragma once
// The dialog's Support tab: the manual update check with its status line, the check at start, the update
// channel, the support-forum account with its two buttons and their progress states, the deletion of the
// error-report file, the product-site link and the reset button (settings_reset.h).
//
// Thread contract: user-interface thread only. The requests run on after the handler returns; their
// outcome reaches the tab through the setters below, whether the dialog is shown or not.
#include <cstdint>
#include <functional>
#include <string>

#include "mainwindow/settings_controls.h"

namespace sr::settings {

class frmSett;

using SupportTab = mainwindow::SupportTab;

// The account button's pending colour, which also locks both account buttons.
inline constexpr std::int32_t kAccountPending = 0x80FF;

// What the tab starts in the online services; the program implements it.
class SupportLinks {
public:
    virtual ~SupportLinks() = default;
    // The update window laid out for a manual check, then its check (the status line shows the outcome).
    virtual void prepareManualCheck() = 0;
    virtual void IsUpToDate(const std::string& mode) = 0;
    // The update window's own "Check update on startup" box set to the value (its click handler runs
    // when the state changes).
    virtual void setUpdateWindowBox(bool on) = 0;
    // One account-bridge request (page, action, user name, password); subject and message are empty.
    virtual void AccountActivity(const std::string& page, const std::string& action, const std::string& user,
                                 const std::string& password) = 0;
};

// Builds the tab's controls on the dialog (its fourth tab) and connects their handlers.
void BuildSupportTab(frmSett& f);

// The opener's step on the tab: the account buttons' enable rule. The status line is left as the last
// update check wrote it.
void OpenSupportTab(frmSett& f);

// What the online services write into the tab.
void SetCheckUpdateStatus(const std::string& text);
void SetCheckUpdateBox(bool on);
// The verify button's caption (a language key) and back colour (-1: the button face).
void SetAccountButton(const std::string& key, std::int32_t colour);
// Both account buttons back to idle at once.
void ResetAccountButtons();
void StartAccountTimer();

} // namespace sr::settings
