#pragma once

#include "SyncProtocol.h"

namespace velmora {

class SyncTarget;

// The steps every follower takes alike. Each sets a value only where it differs
// from what is shown, so an unchanged reply costs no drawing.

// Tempo, beats per bar, beat unit or lyric (the lyric fitted when it changed).
// False for the other fields, which each follower handles in its own way.
bool applySettingField(SyncTarget& target, const FieldApplication& field);

// TickCount := tick, and the frame of that tick drawn when it is not the one
// drawn last.
void showTick(SyncTarget& target, int tick);

} // namespace velmora
