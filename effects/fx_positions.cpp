// The start and stop positions and the sequential loop points: each check bounds the typed time, writes
// the slot, applies it to the streams at once and rewrites the slider and the boxes in normal form.
#include "audio/slot_transport.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "effects/frm_fx.h"
#include "mainwindow/grid_state.h"
#include "platform/ui/colour.h"

namespace sr::effects {
namespace {

// Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. With 0.0 as the first
// argument of max, a negative value and NaN both come out as 0, which matters because converting
// either to an unsigned integer is undefined.
std::uint64_t wholeEven(double bytes) {
    return std::uint64_t(std::max(0.0, std::nearbyint(bytes)));
}

// A triple that does not read as a number (an emptied box) changes nothing.
bool readable(const TimeTriple& t) {
    return TripleReadable(t.min, t.sec, t.cs);
}

} // namespace

// Takes the time in pos as the start or the stop, whichever optStartEnd shows. It does nothing
// while PositionSwitching is 1, since the boxes are then being exchanged, or while a check is
// already running, since that check's own writes must not start another.
void frmFX::checktimecue() {
    if (PositionSwitching == 1 || m_inCueCheck)
        return;
    m_inCueCheck = true;
    Trap(
        "frmFX.checktimecue",
        [&] {
            audio::JingleSlot& j = edited();
            const audio::StreamHandle source = j.source();
            const std::int64_t length = sourceLength();
            // Both branches use this margin. With a margin of 58212 in a source of 1000000 bytes,
            // the latest start is 941788, and a stop beyond that same point is stored as 0, play
            // to the end.
            const std::int64_t margin = EndMargin(bytesOf(source, 0.33), length);
            const TimeTriple typed = pos.read();
            if (readable(typed)) {
                const double s = ReadTriple(typed.min, typed.sec, typed.cs);
                if (optStartEnd[0]->Value()) {
                    const std::int64_t start = BoundStart(bytesOf(source, std::max(s, 0.0)), length, margin);
                    j.CueStart = double(start);
                    // FXedit still holds its value from before this check, as it is set to 1
                    // further down. Choosing the start option sets it to 0, so the check that
                    // follows stores the start without moving the playing stream.
                    if (FXedit == 1 && ckPlay->BackColor() != ui::vbButtonFace)
                        audio::SeekStream(j.play(), std::uint64_t(start));
                    sldPos->setValue(SliderValue(double(start), double(length), sldPos->Max()));
                    const TimeTriple t = WriteTriple(secondsOf(source, double(start)));
                    pos.write(t);
                    setTriple(StartTxtPosMin, StartTxtPosSec, StartTxtPosCs, t);
                } else {
                    const StopBound stop = BoundStop(bytesOf(source, std::max(s, 0.33)), length, margin);
                    j.StopPos = double(stop.stopPos);
                    sldPos->setValue(
                        SliderValue(double(std::min(stop.shown, length)), double(length), sldPos->Max()));
                    const TimeTriple t = WriteTriple(secondsOf(source, double(stop.shown)));
                    pos.write(t);
                    setTriple(StopTxtPosMin, StopTxtPosSec, StopTxtPosCs, t);
                    // The stop boxes have to be written first, because SetEndSync takes its time
                    // from them and not from the slot.
                    SetEndSync(j.StopPos == 0);
                }
            }
            if (context().grid.edits.FXEditorOpen != 0)
                FXedit = 1;
            // The second function given to Trap clears the flag as well, for a body that raises
            // half way; a flag left set would turn later checks away.
            m_inCueCheck = false;
            UpdateJFX();
        },
        [&] { m_inCueCheck = false; });
}

// The old sync goes first in each case, so none is left pending when the stop is the end or the
// boxes do not read as numbers. Otherwise the new one sits at the time shown, in whole hundredths,
// while the slot keeps its byte position.
void frmFX::SetEndSync(bool toEnd) {
    Trap("frmFX.SetEndSync", [&] {
        audio::JingleSlot& j = edited();
        removeStopSync();
        if (toEnd) {
            j.StopPos = 0;
            return;
        }
        const TimeTriple t{StopTxtPosMin->Text().toStdString(), StopTxtPosSec->Text().toStdString(),
                           StopTxtPosCs->Text().toStdString()};
        if (!readable(t))
            return;
        const double s = std::max(ReadTriple(t.min, t.sec, t.cs), 0.0);
        // Kept beside the sync, so that removeStopSync later takes it off the stream it was set
        // on.
        m_stopSyncStream = j.play();
        m_stopSync = audio::SetStopFadeSync(context().slotTable, m_stopSyncStream,
                                            std::uint64_t(bytesOf(m_stopSyncStream, s)));
    });
}

void frmFX::sldPos_DblClick() {
    Trap("frmFX.sldPos_DblClick", [&] {
        if (optStartEnd[0]->Value()) {
            sldPos->setValue(0);
            pos.write({"000", "00", "00"});
        } else {
            // When both streams last equally long, the full length lies within the end margin, so
            // the check below stores the stop as 0 while the boxes show the real time.
            sldPos->setValue(sldPos->Max());
            pos.write(WriteTriple(secondsOf(edited().play(), double(playLength()))));
        }
        checktimecue();
    });
}

void frmFX::sldPos_Scroll(int value) {
    Trap(
        "frmFX.sldPos_Scroll",
        [&] {
            if (FXedit == 0)
                return;
            const audio::StreamHandle play = edited().play();
            const double bytes = std::floor(double(value) / sldPos->Max() * double(playLength()));
            m_inCueCheck = true; // the box writes below are settled by the one check at the end
            pos.write(WriteTriple(secondsOf(play, bytes)));
            // Has to be released before the final check, which would otherwise return at once and
            // leave the slot as it was.
            m_inCueCheck = false;
            if (optStartEnd[0]->Value()) {
                if (ckPlay->BackColor() == ui::OleColor(playerSettings().PlayingColor)) {
                    // The value passes from one slider to the other unconverted, so sldPos and
                    // SlidePos need the same maximum.
                    SlidePos->setValue(value);
                    audio::SeekStream(
                        play, wholeEven(double(value) / SlidePos->Max() * double(m_editJingleLength)));
                }
                setTriple(StartTxtPosMin, StartTxtPosSec, StartTxtPosCs, pos.read());
            } else {
                setTriple(StopTxtPosMin, StopTxtPosSec, StopTxtPosCs, pos.read());
            }
            checktimecue();
        },
        [&] { m_inCueCheck = false; });
}

// Writes a loop point to the slot and the source stream; `shown` also moves its slider and boxes.
void frmFX::placeLoopIn(double in, double length, bool shown) {
    audio::JingleSlot& j = edited();
    j.LoopIn = in;
    // The slot keeps the value as it comes; the stream gets a whole byte.
    audio::SetLoopStart(j.source(), wholeEven(in));
    if (shown) {
        sldLI->setValue(SliderValue(in, length, sldLI->Max()));
        li.write(WriteTriple(secondsOf(j.source(), in)));
    }
}

// The loop out is set as the end of the source stream. A caller that has already written the
// slider and the boxes itself, as checktimeLO does, passes `shown` as false.
void frmFX::placeLoopOut(double out, double length, bool shown) {
    audio::JingleSlot& j = edited();
    j.LoopOut = out;
    audio::SetStreamEnd(j.source(), wholeEven(out));
    if (shown) {
        sldLO->setValue(SliderValue(out, length, sldLO->Max()));
        lo.write(WriteTriple(secondsOf(j.source(), out)));
    }
}

// Loop-in: between 0 and the length less the gap; the loop out follows when locked or when pushed.
void frmFX::checktimeLI() {
    Trap("frmFX.checktimeLI", [&] {
        audio::JingleSlot& j = edited();
        const TimeTriple typed = li.read();
        if (!readable(typed))
            return;
        const audio::StreamHandle source = j.source();
        const double length = double(sourceLength());
        const bool locked = ckLinkLILO->Value() == 1; // the lock picture shows exactly then
        const double gap = double(bytesOf(source, MinLoopLength));
        const double typedIn = double(bytesOf(source, ReadTriple(typed.min, typed.sec, typed.cs)));
        const LoopPoints before{j.LoopIn, j.LoopOut, j.LoopLength};
        const LoopPoints p = CheckLoopIn(typedIn, before, length, gap, locked);
        // The out goes before the in: when the in pushes it ahead, the loop start is then at no
        // moment past the old end.
        if (p.out != before.out)
            placeLoopOut(p.out, length, true);
        placeLoopIn(p.in, length, true);
        j.LoopLength = p.length;
        UpdateLoopDuration(slot());
        UpdateJFX();
    });
}

// Loop-out: between the gap and the length; standing at the slider's end means the end of the file.
void frmFX::checktimeLO() {
    Trap("frmFX.checktimeLO", [&] {
        audio::JingleSlot& j = edited();
        const TimeTriple typed = lo.read();
        if (!readable(typed))
            return;
        const audio::StreamHandle source = j.source();
        const double length = double(sourceLength());
        const bool locked = ckLinkLILO->Value() == 1; // the lock picture shows exactly then
        const double gap = double(bytesOf(source, MinLoopLength));
        const double typedOut =
            std::min(double(bytesOf(source, ReadTriple(typed.min, typed.sec, typed.cs))), length);
        // Read before the slider is moved below. At the maximum CheckLoopOut takes the stream
        // length itself, since a time rounded to hundredths could miss the last bytes.
        const bool atMax = sldLO->Value() == sldLO->Max();
        const LoopPoints before{j.LoopIn, j.LoopOut, j.LoopLength};
        const LoopPoints p = CheckLoopOut(typedOut, before, length, gap, locked, atMax);
        if (!atMax)
            sldLO->setValue(SliderValue(p.out, length, sldLO->Max()));
        // The inner min keeps the lower bound from passing the upper one, for which clamp is
        // undefined, when the file is shorter than the smallest loop.
        const double shown =
            atMax ? std::clamp(typedOut, std::min(locked ? before.length : gap, length), length) : p.out;
        lo.write(WriteTriple(secondsOf(source, shown)));
        // Here the in goes first: when the out pulls it back, the loop start has moved away before
        // the end arrives.
        if (p.in != before.in)
            placeLoopIn(p.in, length, true);
        placeLoopOut(p.out, length, false);
        j.LoopLength = p.length;
        UpdateLoopDuration(slot());
        UpdateJFX();
    });
}

void frmFX::sldLI_DblClick() {
    Trap("frmFX.sldLI_DblClick", [&] {
        sldLI->setValue(0);
        li.write({"000", "00", "00"});
        checktimeLI();
    });
}

void frmFX::sldLO_DblClick() {
    Trap("frmFX.sldLO_DblClick", [&] {
        audio::JingleSlot& j = edited();
        // The slider has to stand at its maximum before checktimeLO runs, as that is how the check
        // knows the end of the file is meant.
        sldLO->setValue(sldLO->Max());
        const double length = double(sourceLength());
        lo.write(WriteTriple(secondsOf(j.source(), length)));
        j.LoopOut = length;
        checktimeLO();
    });
}

// The check reads the boxes and not the slider, so the position travels through them and is
// rounded to hundredths on the way. A value of 250 out of 1000 over 4000000 bytes gives byte
// 1000000.
void frmFX::sldLI_Scroll(int value) {
    Trap("frmFX.sldLI_Scroll", [&] {
        const audio::JingleSlot& j = edited();
        const double bytes = std::nearbyint(double(value) / sldLI->Max() * double(sourceLength()));
        li.write(WriteTriple(secondsOf(j.source(), bytes)));
        checktimeLI();
    });
}

void frmFX::sldLO_Scroll(int value) {
    Trap("frmFX.sldLO_Scroll", [&] {
        const audio::JingleSlot& j = edited();
        const double bytes = std::nearbyint(double(value) / sldLO->Max() * double(sourceLength()));
        lo.write(WriteTriple(secondsOf(j.source(), bytes)));
        checktimeLO();
    });
}

} // namespace sr::effects
