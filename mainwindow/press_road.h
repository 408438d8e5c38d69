#pragma once
// Input on the jingle buttons: a left press hands the click to the dispatcher, a release refreshes the
// controller LEDs, hands a lost file's click to the dispatcher and stops touch-mode jingles, the
// button's own Space key plays, and a dropped audio file is assigned to the button. The right release
// (the context menu) goes to the editing subsystem through its link.
// UI thread only.
namespace sr::ui {
class DataObject;
}

namespace sr::mainwindow {

void b_jingle_MouseDown(int index, int button, int shift);
void b_jingle_MouseUp(int index, int button, int shift);
void b_jingle_KeyDown(int index, int& keyCode, int shift);
void b_jingle_OLEDragDrop(int index, const ui::DataObject& data);

// The click dispatcher: an armed tool, a modifier action, or play at full velocity.
void btClic(int slot);

} // namespace sr::mainwindow
