#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

class PlaylistModel;

// Files opened from outside the window: the command line, a file manager's
// "Open With", or a later start handing them over. In the order given, a song
// (*.xms) is appended by the display-name rule and a playlist (*.xmp) takes the
// place of the list through LoadPlayList, so a playlist that cannot be read
// leaves the rows as they were. The songs appended since the last playlist
// become the selection, and the first of them plays, as Play does.
//
// A missing, unreadable or foreign file is skipped and named in the returned
// text for the error box; the others are still opened.
std::optional<QString> openFiles(PlaylistModel& model, const QStringList& paths);

} // namespace velmora
