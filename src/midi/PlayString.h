#pragma once

#include "StreamBuffer.h"

#include <QString>

#include <vector>

namespace velmora {

// What a phrase takes from the generator that plays it.
struct PhraseDefaults
{
    int octave = 4;        // octave of note names written without one
    quint32 duration = 50; // note length while the phrase has given none, 10 ms ticks
    int instrument = 0;    // 0..127 program, 128..174 percussion sound
    int channel = 0;       // 0..15; 9 is the percussion channel
};

// A phrase turned into note records, sorted by time with program changes
// first at equal times, ready for buildStreamBuffer.
struct Phrase
{
    std::vector<NoteRecord> records;
    // True while every item started together and every length given was the
    // first one: one chord of equal notes, the only phrase that may bend.
    bool chord = true;
};

// Parses the play-string language: comma-separated items of up to three
// fields, start;note;length.
//
//   start   gap in ticks since the previous sounding item (omitted: the last
//           gap given, 0 at first)
//   note    a name C, C#/C+, D-, D ... B- , B with an optional octave 0..10
//           (the octave carries on to later names); Nnn, a note number 0..127;
//           or Inn, an instrument 0..174 from this point on
//   length  ticks (omitted or 0: the last length given, else `duration`)
//
// Blanks are dropped anywhere and letters may be lower case. Items that do
// not parse are skipped (their start, length and octave still count); an
// item that is only control characters ends the phrase. Nothing is reported:
// a phrase without a single valid item gives no records.
Phrase parsePlayString(const QString& text, const PhraseDefaults& defaults);

} // namespace velmora
