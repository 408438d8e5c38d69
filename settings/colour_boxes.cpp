/*
 * Holds the fixed table behind the colour boxes and finds a row of it by key. The row order
 * matters: the dialog pairs row i with its i-th box. A row carries a pointer to a settings member,
 * so one routine can write any of these colours.
 */
#include "settings/colour_boxes.h"

namespace sr::settings {

using S = config::Settings;

// Built on the first call and not changed afterwards, so references into it stay valid.
const std::vector<ButtonColourBox>& buttonColourBoxes() {
    static const std::vector<ButtonColourBox> boxes = {
        {"Colps", "Play / Stop", "mckPlayStopI", "pscol", &S::psColor, 0x8080FF},
        {"Colns", "Play without stop", "mckNoStopI", "nscol", &S::nsColor, 0xFFCC99},
        {"Colar", "Auto repeat", "mckAutoRepI", "arcol", &S::arColor, 0x80FFFF},
        {"Coltc", "Touch play", "mckTouchI", "tccol", &S::tcColor, 0x80FF80},
        {"Collp", "Loop mode", "mmnuLoop", "lpcol", &S::lpColor, 0x80C0FF},
        {"Colsq", "Sequential mode", "mmnuSeq", "sqcol", &S::sqColor, 0xBAFF00},
        {"Colfx", "Effects / Volume / Points", "mckFXI", "fxcol", &S::fxColor, 0xFFFF80},
        {"Colcol", "Color", "mckColorI", "cocol", &S::coColor, 0x8880FF},
        {"Colta", "Time announce", "mTabCt1", "tacol", &S::taColor, 0xFFC0C0},
        {"Colam", "Auto mix", "mckAutoMixA", "amcol", &S::amColor, 0xFFFF00},
        {"Colass", "Assign jingle", "mckAssign", "asscol", &S::assColor, 0xFFC0FF},
        // The save button's right click gives the no-stop colour, not the new-file default.
        {"Colsp", "Save palette", "mbtSave", "spcol", &S::spColor, 0xFFCC99},
        {"Colto", "Talk Over enabled", "slblTOEnabled", "tocol", &S::toColor, 0x1091FF},
        {"Colmo", "Mic input enabled", "slblMinOn", "mocol", &S::moColor, 0x4CFF4C},
    };
    return boxes;
}

std::optional<ButtonColourBox> ButtonColourByKey(const std::string& key) {
    // Keys match exactly, case included: "pscol" finds the row of psColor.
    for (const ButtonColourBox& b : buttonColourBoxes())
        if (key == b.key)
            return b;
    // Two keys share one box: the light text colour resets to white, the dark-mode one to black.
    if (key == "ColFCB")
        return ButtonColourBox{"ColForeCB", "", "slblColForeCB", "ColFCB", &S::ColForeCB, 0xFFFFFF};
    if (key == "ColFCBDM")
        return ButtonColourBox{"ColForeCB", "", "slblColForeCB", "ColFCBDM", &S::ColForeCBDM, 0x000000};
    return std::nullopt;
}

} // namespace sr::settings
