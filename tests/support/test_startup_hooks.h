/*
 * Replaces start-up's hooks while a test's object lives: the constructor installs it, and the
 * destructor takes it out again. Each call first looks at the matching std::function or value that
 * the test has set. Where none is set, some calls go on to PlainStartupHooks, while others do
 * nothing or answer null. Hooks can be called until the object is destroyed, so whatever they
 * capture by reference must live as long.
 */
#pragma once
// Start-up's plain entry points for a test, installed for its lifetime. A test sets the hooks it watches
// or answers with; the others keep the plain behaviour.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/startup/startup_hooks.h"
#include "tests/support/fresh_core_state.h"

namespace sr::testing {

struct TestStartupHooks : startup::PlainStartupHooks {
    // The plain hooks read the run state a FreshRunState makes, as long as they live.
    TestStartupHooks() {
        FollowRunState(&run);
        startup::InstallStartupHooks(this);
    }
    ~TestStartupHooks() override {
        // Takes back the address given in the constructor before the base class is destroyed.
        UnfollowRunState(&run);
        // Another object installed since then is left in place. Otherwise null is installed, not
        // whatever was there before this object.
        if (&startup::startupHooks() == this)
            startup::InstallStartupHooks(nullptr);
    }
    // Installation goes by this object's address, which a copy would not share.
    TestStartupHooks(const TestStartupHooks&) = delete;
    TestStartupHooks& operator=(const TestStartupHooks&) = delete;

    std::string audioLibraryFile() override { return libraryFile; }
    bool audioLibraryPresent(const std::string& path) override {
        return libraryPresent ? libraryPresent(path) : PlainStartupHooks::audioLibraryPresent(path);
    }
    uint32_t BASS_GetVersion() override { return version ? version() : PlainStartupHooks::BASS_GetVersion(); }
    std::string audioLibraryFileVersion(const std::string& path) override {
        return fileVersion ? fileVersion(path) : PlainStartupHooks::audioLibraryFileVersion(path);
    }
    // Without a hook this does nothing and does not reach the plain version; SetupMixers,
    // FormDraw, LnStrings and OpenFile work the same way.
    void FreeBASS() override {
        if (freeBass)
            freeBass();
    }
    void SetupMixers() override {
        if (setupMixers)
            setupMixers();
    }
    std::vector<startup::MonitorRect> LoadMonitors() override {
        return monitors ? monitors() : PlainStartupHooks::LoadMonitors();
    }
    QWidget* mainWindow() override { return window ? window() : nullptr; }
    void FormDraw(const std::string& drawType) override {
        if (formDraw)
            formDraw(drawType);
    }
    void LnStrings(const std::string& formName) override {
        if (lnStrings)
            lnStrings(formName);
    }
    void OpenFile(const std::string& palette) override {
        if (openFile)
            openFile(palette);
    }
    void ErrorTrap(const std::string& site, const std::exception& e) override {
        if (errorTrap)
            errorTrap(site, e);
        else
            PlainStartupHooks::ErrorTrap(site, e);
    }
    void fatalMessage(const std::string& text, const std::string& title) override {
        if (fatal)
            fatal(text, title);
        else
            PlainStartupHooks::fatalMessage(text, title);
    }
    bool ctrlHeld() override { return ctrl ? ctrl() : PlainStartupHooks::ctrlHeld(); }
    // Handed out by reference and not owned, so the object behind load must outlive its use by the
    // settings load.
    config::LoadHooks& settingsLoad() override { return load ? *load : PlainStartupHooks::settingsLoad(); }

    // A plain value, not a hook: the built-in name is answered until the test assigns another.
    std::string libraryFile = startup::BuiltInAudioLibraryFile();
    std::function<bool(const std::string&)> libraryPresent;
    std::function<uint32_t()> version;
    std::function<std::string(const std::string&)> fileVersion;
    std::function<void()> freeBass, setupMixers;
    std::function<std::vector<startup::MonitorRect>()> monitors;
    std::function<QWidget*()> window;
    std::function<void(const std::string&)> formDraw, lnStrings, openFile;
    std::function<void(const std::string&, const std::exception&)> errorTrap;
    std::function<void(const std::string&, const std::string&)> fatal;
    std::function<bool()> ctrl;
    config::LoadHooks* load = nullptr; // what the settings load reads, when not the plain one
};

} // namespace sr::testing
