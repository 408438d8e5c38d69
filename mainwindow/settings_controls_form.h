#pragma once
// The settings dialog's controls as the fill reaches them on a window of the toolkit, by control name
// and index; a control the window does not hold is skipped and listed. UI thread only.
#include <set>
#include <string>

#include "mainwindow/settings_fill.h"

class QWidget;

namespace sr::ui {
class Form;
}

namespace sr::mainwindow {

class FormSettingsControls : public SettingsDialogControls {
public:
    explicit FormSettingsControls(ui::Form& dialog) : m_dialog(dialog) {}

    void setTick(const std::string& control, int index, int value) override;
    void setEnabled(const std::string& control, int index, bool on) override;
    void setColour(const std::string& control, std::int32_t colour) override;
    void setText(const std::string& control, const std::string& text) override;
    std::string text(const std::string& control) override;
    void setSecret(const std::string& control, const std::string& secret) override;
    void setSlider(const std::string& control, int thumb, std::optional<int> max, int value) override;
    void setItems(const std::string& control, const std::vector<std::string>& items) override;
    void selectText(const std::string& control, const std::string& text) override;
    void selectIndex(const std::string& control, int index) override;
    void setTab(int tab) override;
    void setTimeAnnounceButton(const std::string& caption, std::int32_t colour, bool bold) override;
    void lockList(const std::string& control) override;
    void sizeWindow() override;
    void placeInterfacePanel() override;

    // "name" or "name(index)" of every control the fill looked for and the window does not hold.
    const std::set<std::string>& missing() const { return m_missing; }

private:
    QWidget* find(const std::string& control, int index = -1);
    ui::Form& m_dialog;
    std::set<std::string> m_missing;
};

} // namespace sr::mainwindow
