#pragma once
// The settings dialog's controls as the fill writes them on the toolkit's widgets: its typed members,
// each written as its kind takes a value. UI thread only.
#include <string>

#include "mainwindow/settings_fill.h"

namespace sr::ui {
class Form;
}

namespace sr::mainwindow {

class FormSettingsControls : public SettingsDialogControls {
public:
    // The dialog's window and its typed controls (the dialog itself, seen as its table).
    FormSettingsControls(ui::Form& dialog, const SettingsControls& controls)
        : m_dialog(dialog), m_controls(controls) {}

    const SettingsControls& table() const override { return m_controls; }
    void setTick(QWidget* control, int value) override;
    void setEnabled(QWidget* control, bool on) override;
    void setColour(QWidget* control, std::int32_t colour) override;
    void setText(QWidget* control, const std::string& text) override;
    std::string text(QWidget* control) override;
    void setSecret(ui::TextBox* control, const std::string& secret) override;
    void setSlider(ui::Slider* control, int thumb, std::optional<int> max, int value) override;
    void setItems(QWidget* control, const std::vector<std::string>& items) override;
    void selectText(QWidget* control, const std::string& text) override;
    void selectIndex(QWidget* control, int index) override;
    void setTab(int tab) override;
    void setTimeAnnounceButton(const std::string& caption, std::int32_t colour, bool bold) override;
    void lockList(ui::ComboBox* control) override;
    void sizeWindow() override;
    void placeInterfacePanel() override;

private:
    ui::Form& m_dialog;
    const SettingsControls& m_controls;
};

} // namespace sr::mainwindow
