#pragma once
// The user's well-known folders by their classic shell ids: 39 pictures, 13 music, 14 videos, 16 desktop,
// 5 documents, 40 the home folder; from the XDG user folders. Any thread but the audio thread.
#include <string>

namespace sr::os {

// The folder's path with a trailing "/", or "" for an unknown id or a folder that does not exist.
std::string GetSpecialFolder(int csidl);

} // namespace sr::os
