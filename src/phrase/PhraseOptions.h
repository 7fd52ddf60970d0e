#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class TMidiGen;

namespace velmora {

// What one run of velmora-phrase is asked to do.
struct PhraseToolOptions
{
    enum class Action
    {
        Help,
        List,
        Run,
    };
    Action action = Action::Run;
    QString phrase;
    int device = -1; // the default device: the built-in synthesizer
    QString wavFile;
    QString midFile;
    QString soundFont; // empty: the one the built-in synthesizer finds
    bool printEvents = false;
    // The generator's properties given on the command line, in their order.
    std::vector<std::function<void(TMidiGen&)>> properties;

    // Files and the event listing take the place of playing.
    bool plays() const { return wavFile.isEmpty() && midFile.isEmpty() && !printEvents; }
    void applyTo(TMidiGen& generator) const;
};

// Reads the command line (arguments without the program name). An option
// with a value out of its range, an unknown option or a missing phrase gives
// the message to show, naming what is wrong.
std::variant<PhraseToolOptions, QString> parsePhraseToolOptions(const QStringList& arguments);

// The usage text of --help: the options and a summary of the phrase language.
QString phraseToolHelp();

} // namespace velmora
