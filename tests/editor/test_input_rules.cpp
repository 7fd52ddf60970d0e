/*
 * Checks the input rules shared by the song editor and the main window. decideInput turns an input
 * mode and the confirmed text into one of four decisions: add a row, reject with a message,
 * connect to a host, or show a live lyric. The request builders fill in the mode, caption, label
 * and optional preset text that the input dialog shows. Each table case runs under a scoped trace,
 * so a failing case names its mode and text.
 */
#include "InputRules.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// One row of the decision table: the mode and the raw text go in, and the expected decision comes
// out.
struct DecisionCase
{
    InputMode mode;
    const char* text;
    InputDecision expected;
};

// A readable form of a decision, so a failed case says what came out.
std::string describe(const InputDecision& d)
{
    // Decisions are compared through this text because it names both the alternative and its
    // payload. The last line is reached only when none of the three earlier alternatives matched,
    // and std::get treats whatever is left as a LiveLyric.
    if (const auto* r = std::get_if<AddRow>(&d))
        return "AddRow(" + r->instruction.toStdString() + ", " + r->value.toStdString() + ")";
    if (const auto* j = std::get_if<Rejected>(&d))
        return "Rejected(" + j->message.toStdString() + ")";
    if (const auto* h = std::get_if<ConnectTo>(&d))
        return "ConnectTo(" + h->host.toStdString() + ")";
    return "LiveLyric(" + std::get<LiveLyric>(d).text.toStdString() + ")";
}

// The rejection messages are spelled out in full, so any change in their wording makes the cases
// fail.
const Rejected BadTempo{"Wrong Tempo format! It must be number between 20 and 220."};
const Rejected BadSignature{"Wrong Time signature format! It must be <number>/<number>."};

} // namespace

TEST(InputRules, WhatConfirmingEachModeLeadsTo)
{
    using M = InputMode;
    // Tempo text is kept exactly as typed when accepted, so "095" keeps its zero. Signs, spaces,
    // fractions and a number past the int range all give the same tempo message. A time signature
    // needs exactly one slash, and both numbers must lie from 1 to 32.
    const DecisionCase cases[] = {
        // Tempo: integers 20..220 as typed.
        {M::imTempo, "20", AddRow{"Change Tempo", "20"}},
        {M::imTempo, "220", AddRow{"Change Tempo", "220"}},
        {M::imTempo, "095", AddRow{"Change Tempo", "095"}},
        {M::imTempo, "19", BadTempo},
        {M::imTempo, "221", BadTempo},
        {M::imTempo, "120.5", BadTempo},
        {M::imTempo, "abc", BadTempo},
        {M::imTempo, "", BadTempo},
        {M::imTempo, " 120", BadTempo},
        {M::imTempo, "+120", BadTempo},
        {M::imTempo, "99999999999", BadTempo},
        // Time signature: two numbers the clock can play, around the first "/".
        {M::imTimeSignature, "3/4", AddRow{"Time Signature", "3/4"}},
        {M::imTimeSignature, "7/8", AddRow{"Time Signature", "7/8"}},
        {M::imTimeSignature, "3/16", AddRow{"Time Signature", "3/16"}},
        {M::imTimeSignature, "1/1", AddRow{"Time Signature", "1/1"}},
        {M::imTimeSignature, "32/32", AddRow{"Time Signature", "32/32"}},
        {M::imTimeSignature, "03/4", AddRow{"Time Signature", "03/4"}},
        {M::imTimeSignature, "0/0", BadSignature},
        {M::imTimeSignature, "3/0", BadSignature},
        {M::imTimeSignature, "3/", BadSignature},
        {M::imTimeSignature, "/4", BadSignature},
        {M::imTimeSignature, "3-4", BadSignature},
        {M::imTimeSignature, "3/4/5", BadSignature},
        {M::imTimeSignature, "3/33", BadSignature},
        {M::imTimeSignature, "33/4", BadSignature},
        {M::imTimeSignature, "-3/4", BadSignature},
        {M::imTimeSignature, "", BadSignature},
        // Lyrics and host names are taken as they stand, also empty.
        {M::imEditorLyrics, "", AddRow{"Display Lyrics", ""}},
        {M::imEditorLyrics, " la la ", AddRow{"Display Lyrics", " la la "}},
        {M::imHostName, "studio.local", ConnectTo{"studio.local"}},
        {M::imHostName, "", ConnectTo{""}},
        {M::imLiveLyrics, "", LiveLyric{""}},
        {M::imLiveLyrics, "Second verse", LiveLyric{"Second verse"}},
    };
    for (const DecisionCase& c : cases) {
        // The mode is streamed as its integer value.
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " text '" << c.text << "'");
        EXPECT_EQ(describe(decideInput(c.mode, QString::fromUtf8(c.text))), describe(c.expected));
    }
}

TEST(InputRules, RequestsOfTheEditorAndTheMainWindow)
{
    // One request builder's output, paired with the dialog fields it must produce.
    struct Case
    {
        InputRequest request;
        InputMode mode;
        const char* caption;
        const char* label;
        // The text is optional, so EXPECT_EQ checks both whether it is present and its value: an
        // empty string and std::nullopt are different expectations.
        std::optional<QString> text;
    };
    // The position argument, such as "12.3", is copied into the caption. The live lyrics request
    // takes its whole caption from the caller and presets the field with the lyric shown now.
    const Case cases[] = {
        {tempoRequest("12.3"), InputMode::imTempo, "Change tempo at 12.3", "Tempo:", ""},
        {timeSignatureRequest("4.1"), InputMode::imTimeSignature, "Change Time signature at 4.1",
         "Time signature:", ""},
        {editorLyricsRequest("0.2"), InputMode::imEditorLyrics, "Display Lyrics at 0.2",
         "Text:", ""},
        // The host name offers what was entered last, so the field is left alone.
        {hostNameRequest(), InputMode::imHostName, "Connect to remote Sync server",
         "Host name:", std::nullopt},
        {liveLyricsRequest("Insert Lyrics at 3.2", "shown now"), InputMode::imLiveLyrics,
         "Insert Lyrics at 3.2", "Text:", "shown now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.request.mode, c.mode);
        EXPECT_EQ(c.request.caption, c.caption);
        EXPECT_EQ(c.request.label, c.label);
        EXPECT_EQ(c.request.text, c.text);
    }
}
