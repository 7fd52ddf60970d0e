#pragma once

#include <array>
#include <string_view>

namespace velmora {

// The tips of the tips window, in the order they come round.
inline constexpr std::array<std::string_view, 10> TipTexts{
    "To arrange songs in playlist use \"Move Up\" and \"Move Down\" options from songs context "
    "menu",
    "\"Auto reduce lyrics font size\" option shrinks font used to display Lyrics if current line "
    "is too big to fit on screen",
    "Last used custom tempo is saved in tempo drop-down box and can be selected again",
    "Songs can be sent directly to playlist using \"To Playlist\" button in Song Editor. It will "
    "also be automatically saved",
    "If you want to edit song that exists in current playlist just select \"Open in Editor\" "
    "option from its context menu",
    "Use timeline scroll when creating/editing songs because new instructions are added at bar "
    "indicated with timeline",
    "Instrument can be changed anywhere during song. Just point timeline to desired bar, click "
    "\"Instrument\" button and select new Instrument from drop-list. When you play it later "
    "instrument will be changed when chosen bar is reached",
    "Song automatically stops two bars after last instruction in song. If you want song to last "
    "longer add blank Lyrics instruction at desired ending bar",
    "Controls and Menus disappear automatically when there is no mouse activity for 5 seconds. "
    "To disable this feature open Settings dialog",
    "To find the tempo of a song, tap the T key (or the TAP button) in time with it. The Up and "
    "Down arrow keys move the tempo by one",
};

} // namespace velmora
