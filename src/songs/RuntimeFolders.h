#pragma once

#include <QString>

namespace velmora {

// The folders beside the executable, and whether Velmora may write there.

// The songs shipped beside the executable.
inline constexpr char DemoSongsFolder[] = "songs";

// Whether Velmora can create files in `folder`.
bool isWritableFolder(const QString& folder);

// An installed copy carries this file beside its executable (the install step
// puts it there). Nothing is written into an installed copy's folders, not even
// by a user who could (root, or an installation into the user's own folders):
// its files go to the user's own folders.
inline constexpr char InstalledCopyMarker[] = "installed";
bool isInstalledCopy(const QString& appDir);
// Whether Velmora keeps the files it writes by itself beside the executable: in
// a copy that is not installed, whose folder can be written.
bool keepsFilesBeside(const QString& appDir);

} // namespace velmora
