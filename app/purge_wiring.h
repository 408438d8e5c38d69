#pragma once
// The purge of unused audio files as the running program sees it: every palette and hot jingle file,
// what the 120 slots hold now (saved or not) and the time announcement guard their files.
// User-interface thread only.
class QWidget;

namespace sr::app {

// The purge button's click; the question is centred over `dialog`.
void PurgeUnusedAudio(QWidget* dialog);

} // namespace sr::app
