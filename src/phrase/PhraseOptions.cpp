/*
 * Reads velmora-phrase's command line into PhraseToolOptions and builds its help text. A single
 * table describes every numeric generator property with its range and setter. Parser turns that
 * table into options in the same order, and parsing pairs each entry with its option by index. It
 * checks the value against the inclusive range and stores a closure that applyTo later runs on a
 * generator. The first problem found ends parsing with a message naming the option and the text
 * given.
 */
#include "PhraseOptions.h"

#include "MidiGen.h"
#include "PercussionTable.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <limits>

namespace velmora {

namespace {

// A generator property set from a whole number in its range. The ranges are
// the generator's own, but the tool refuses a value outside them instead of
// clamping it, so that a typing error does not play something else.
struct NumberProperty
{
    // Long option name without dashes, also named in the range error.
    const char* name;
    // Shown in the help as the option's value placeholder.
    const char* valueName;
    const char* description;
    // low and high are inclusive bounds, checked by numberIn before any setter sees the value.
    qint64 low;
    qint64 high;
    // Receives a value already checked against low..high, so the narrowing casts in the setters
    // stay within range.
    std::function<void(TMidiGen&, qint64)> set;
};

const std::vector<NumberProperty>& numberProperties()
{
    // Built once on first use. The entries' order fixes both the options' order in the help and
    // the order the setters run in. Channel is given as 1..16 and handed on as 0..15.
    static const std::vector<NumberProperty> properties = {
        {"octave", "0..10", "Octave of note names written without one (default 4).", 0, 10,
         [](TMidiGen& g, qint64 v) { g.SetOctave(int(v)); }},
        {"duration", "ticks",
         "Note length in 10 ms ticks while the phrase gives none (default 50).", 0,
         std::numeric_limits<quint32>::max(),
         [](TMidiGen& g, qint64 v) { g.SetDuration(quint32(v)); }},
        {"volume", "0..100", "Channel volume in percent (default 100).", 0, 100,
         [](TMidiGen& g, qint64 v) { g.SetVolume(int(v)); }},
        {"channel", "1..16", "MIDI channel; 10 is the percussion channel (default 1).", 1, 16,
         [](TMidiGen& g, qint64 v) { g.SetChannel(int(v) - 1); }},
        {"loops", "count",
         "Passes of the phrase; 0 repeats it until Ctrl+C, when playing (default 1).", 0,
         std::numeric_limits<quint32>::max(),
         [](TMidiGen& g, qint64 v) { g.SetLoops(quint32(v)); }},
        {"pan", "-100..100", "Stereo position, -100 left, 100 right (default 0).", -100, 100,
         [](TMidiGen& g, qint64 v) { g.SetPan(int(v)); }},
        {"reverb", "0..100", "Reverb send in percent (default 0).", 0, 100,
         [](TMidiGen& g, qint64 v) { g.SetReverb(int(v)); }},
        {"chorus", "0..100", "Chorus send in percent (default 0).", 0, 100,
         [](TMidiGen& g, qint64 v) { g.SetChorus(int(v)); }},
        {"modulation", "0..100", "Modulation wheel in percent (default 0).", 0, 100,
         [](TMidiGen& g, qint64 v) { g.SetModulation(int(v)); }},
        {"pitch-bend", "-120..120",
         "Bend reached at the end of a chord's notes, in tenths of a semitone (default 0).", -120,
         120, [](TMidiGen& g, qint64 v) { g.SetPitchBend(int(v)); }},
        {"pb-delay", "0..100", "Start of the bend in percent of the note (default 0).", 0, 100,
         [](TMidiGen& g, qint64 v) { g.SetPBDelay(int(v)); }},
        {"pb-duration", "0..100",
         "Length of the bend in percent of the rest of the note (default 100).", 0, 100,
         [](TMidiGen& g, qint64 v) { g.SetPBDuration(int(v)); }},
    };
    // Every call returns the same static vector, so indexes match between Parser and parsing.
    return properties;
}

// An instrument by number, 0..127 a General MIDI program and 128..174 a
// percussion sound, or a percussion sound by its name ("Side Stick").
std::optional<int> instrumentOf(const QString& text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok) {
        // A text that reads as a number is judged only as a number: outside the range it gives
        // nothing, without a name lookup.
        if (number >= mgAcousticGrandPiano && number <= mgOpenTriangle) return number;
        return std::nullopt;
    }
    // A name is looked up with blanks at either end trimmed.
    const QString name = text.trimmed();
    // "Vibraslap " carries a trailing blank in the table; nobody types it.
    for (const QString& candidate : {name, name + QLatin1Char(' ')}) {
        if (const auto position = PercussionTable::positionOf(candidate))
            return PercussionTable::valueOf(*position);
    }
    return std::nullopt;
}

struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and the phrase language.")};
    QCommandLineOption list{QStringLiteral("list"),
                            QStringLiteral("List the MIDI output devices and their numbers.")};
    QCommandLineOption device{QStringLiteral("device"),
                              QStringLiteral("Play on device N of --list (default: the built-in "
                                             "synthesizer)."),
                              QStringLiteral("N")};
    QCommandLineOption wav{QStringLiteral("wav"),
                           QStringLiteral("Render the phrase through the built-in synthesizer "
                                          "into a WAV file instead of playing it."),
                           QStringLiteral("file")};
    QCommandLineOption mid{QStringLiteral("mid"),
                           QStringLiteral("Write the phrase as a standard MIDI file instead of "
                                          "playing it."),
                           QStringLiteral("file")};
    QCommandLineOption soundFont{QStringLiteral("soundfont"),
                                 QStringLiteral("General MIDI soundfont for --wav (default: the "
                                                "one the built-in synthesizer uses)."),
                                 QStringLiteral("file")};
    QCommandLineOption events{QStringLiteral("events"),
                              QStringLiteral("Print the MIDI events of the phrase instead of "
                                             "playing it.")};
    QCommandLineOption instrument{
        QStringLiteral("instrument"),
        QStringLiteral("Instrument: 0..127 a General MIDI program, 128..174 a percussion sound, "
                       "or a percussion sound by name, such as \"Side Stick\" (default 0, the "
                       "grand piano)."),
        QStringLiteral("n|name")};
    QCommandLineOption sustain{QStringLiteral("sustain"),
                               QStringLiteral("Hold the sustain pedal.")};
    // Holds one option per numberProperties entry, in table order, so that parsing finds an
    // entry's option at the same index.
    std::vector<QCommandLineOption> numbers;

    Parser()
    {
        parser.setApplicationDescription(
            QStringLiteral("Plays a phrase of Velmora's note language, renders it to a WAV "
                           "file or writes it as a MIDI file."));
        parser.addPositionalArgument(
            QStringLiteral("phrase"),
            QStringLiteral("The phrase, in quotes: \"0;C4;50,50;E4,G4\"."));
        // In this mode a single dash also starts a long option, so -device 2 reads as --device 2
        // rather than as a group of one-letter options.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        for (const QCommandLineOption* o :
             {&help, &list, &device, &wav, &mid, &soundFont, &events, &instrument, &sustain})
            parser.addOption(*o);
        for (const NumberProperty& p : numberProperties()) {
            numbers.emplace_back(QString::fromLatin1(p.name), QString::fromLatin1(p.description),
                                 QString::fromLatin1(p.valueName));
            parser.addOption(numbers.back());
        }
    }
};

// Accepts whole numbers only, inside low..high inclusive: for --channel, "16" passes, while "17"
// and "1.5" give nothing.
std::optional<qint64> numberIn(const QString& text, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

// Appended after Qt's generated option list by phraseToolHelp.
const char* const LanguageHelp = R"(
The phrase: items separated by commas, each  start;note;length
  start   gap in 10 ms ticks since the previous item began; left out, the
          last gap given is used again (0 at first), so notes written
          without starts sound together as a chord
  note    C C# D- D D# E- E F F# G- G G# A- A A# B- B (+ raises like #),
          optionally followed by an octave 0..10 that carries on to later
          notes (C4 is note 48); or Nnn, a MIDI note number 0..127; or Inn,
          an instrument change (0..174, as --instrument) from here on
  length  in 10 ms ticks; left out or 0, the last length given is used
          (the --duration while none has been given)
Blanks are ignored and lower case is fine. Items that do not read as one of
these are skipped; a phrase in which no item reads plays nothing.

Examples:
  velmora-phrase "C,E,G"                        a C major chord for 0.5 s
  velmora-phrase "0;C4;50,50;E4,G4"             C, E and G one after another
  velmora-phrase --channel 10 "N36,50;N38"      bass drum, then snare
  velmora-phrase --wav riff.wav --loops 4 "I33,0;E2;25,25;G2,A2,B2"
)";

} // namespace

void PhraseToolOptions::applyTo(TMidiGen& generator) const
{
    // Setters run in the order parsing pushed them: instrument, then sustain, then the numeric
    // properties in table order, whatever their order on the command line.
    for (const auto& set : properties)
        set(generator);
}

std::variant<PhraseToolOptions, QString> parsePhraseToolOptions(const QStringList& arguments)
{
    Parser p;
    QStringList withProgram = arguments;
    // QCommandLineParser takes the first argument as the program's name, so one is put in front.
    withProgram.prepend(QStringLiteral("velmora-phrase"));
    if (!p.parser.parse(withProgram))
        return p.parser.errorText() + QStringLiteral(" (try velmora-phrase --help)");

    PhraseToolOptions options;
    // Help, then list, win over every other option and are returned before any value is checked,
    // so --help with a bad --channel still shows the help.
    if (p.parser.isSet(p.help)) {
        options.action = PhraseToolOptions::Action::Help;
        return options;
    }
    if (p.parser.isSet(p.list)) {
        options.action = PhraseToolOptions::Action::List;
        return options;
    }

    if (p.parser.isSet(p.device)) {
        // -1 is accepted as the default device; larger numbers are not checked against the device
        // list here.
        const auto device = numberIn(p.parser.value(p.device), -1, std::numeric_limits<int>::max());
        if (!device)
            return QStringLiteral("--device needs a device number from --list, not \"%1\"")
                .arg(p.parser.value(p.device));
        options.device = int(*device);
    }
    // An unset value option reads as an empty string, which plays() takes as no file.
    options.wavFile = p.parser.value(p.wav);
    options.midFile = p.parser.value(p.mid);
    options.soundFont = p.parser.value(p.soundFont);
    options.printEvents = p.parser.isSet(p.events);

    if (p.parser.isSet(p.instrument)) {
        const auto instrument = instrumentOf(p.parser.value(p.instrument));
        if (!instrument)
            return QStringLiteral("--instrument needs 0..174 or a percussion sound's name, not "
                                  "\"%1\"")
                .arg(p.parser.value(p.instrument));
        options.properties.push_back([v = *instrument](TMidiGen& g) { g.SetInstrument(v); });
    }
    if (p.parser.isSet(p.sustain))
        options.properties.push_back([](TMidiGen& g) { g.SetSustain(true); });
    const auto& table = numberProperties();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // p.numbers[i] and table[i] describe the same property, because Parser built the options
        // from the table in order.
        if (!p.parser.isSet(p.numbers[i])) continue;
        const QString text = p.parser.value(p.numbers[i]);
        const auto value = numberIn(text, table[i].low, table[i].high);
        // A bad value stops parsing: --channel 17 gives "--channel needs a whole number in 1..16,
        // not "17"".
        if (!value)
            return QStringLiteral("--%1 needs a whole number in %2..%3, not \"%4\"")
                .arg(QString::fromLatin1(table[i].name))
                .arg(table[i].low)
                .arg(table[i].high)
                .arg(text);
        options.properties.push_back([set = table[i].set, v = *value](TMidiGen& g) { set(g, v); });
    }

    const QStringList phrase = p.parser.positionalArguments();
    // Exactly one positional argument is required: a phrase typed without quotes arrives as
    // several and is refused, shown joined.
    if (phrase.isEmpty()) return QStringLiteral("no phrase given (try velmora-phrase --help)");
    if (phrase.size() > 1)
        return QStringLiteral("give the phrase as one argument, in quotes: \"%1\"")
            .arg(phrase.join(QLatin1Char(' ')));
    options.phrase = phrase.front();
    return options;
}

QString phraseToolHelp()
{
    Parser p;
    // helpText starts with the usage line; the ^ below matches only at the very start, so no other
    // text is touched.
    QString text = p.parser.helpText();
    // The program name as it is called, whatever the executable's path.
    text.replace(QRegularExpression(QStringLiteral("^Usage: \\S+")),
                 QStringLiteral("Usage: velmora-phrase"));
    return text + QString::fromLatin1(LanguageHelp);
}

} // namespace velmora
