// Draws the song editor with a dozen rows and each of its dialogs offscreen, in
// the application's theme, into PNG files for a look by eye:
// editor_screenshot <output folder> [runtime folder]. The runtime folder must
// hold the generated icons and images; it defaults to the build's bin folder.
#include "EditorDoubles.h"
#include "EditorUnit.h"
#include "InputUnit.h"
#include "InstrumentUnit.h"
#include "PropertiesUnit.h"
#include "Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

#include <cstdio>

int main(int argc, char** argv)
{
    // The platform is set before QApplication is built, because the application picks its platform
    // when it starts; offscreen lets the tool draw windows without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velmora::applyDarkTheme(app);
    // Widgets that ask for Tahoma are drawn with DejaVu Sans instead, so the shots use a face that
    // is installed.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    // The usage error exits with 2, which keeps it apart from the 1 returned when a picture could
    // not be saved.
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor_screenshot <output folder> [runtime folder]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString runtime =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VELMORA_RUNTIME_DIR);

    ScriptedQuestions questions;
    TInputForm input(questions, runtime);
    TEditorForm editor(input, questions, runtime);
    struct Row
    {
        int bar, beat;
        const char* type;
        const char* value;
    };
    const Row rows[] = {
        {0, 1, "Time Signature", "3/4"},
        {0, 1, "Change Tempo", "96"},
        {0, 1, "Change Instrument", "Cowbell"},
        {1, 1, "Display Lyrics", "Morning comes"},
        {3, 1, "Display Lyrics", "over the hills"},
        {5, 1, "Display Lyrics", "and the river"},
        {7, 1, "Change Tempo", "104"},
        {8, 1, "Time Signature", "4/4"},
        {8, 3, "Display Lyrics", "runs to the sea"},
        {12, 1, "Change Instrument", "Claves"},
        {12, 2, "Display Lyrics", ""},
        {16, 1, "Change Tempo", "90"},
    };
    // Each row goes through AddInstruction, the same path the editor's buttons use.
    for (const Row& r : rows)
        editor.AddInstruction(r.bar, r.beat, r.type, r.value);
    editor.document().setTitle(QStringLiteral("Morning Song"));
    // The song is written out under its title first, and one more row is added after that, so the
    // shot shows a saved song that has been changed again.
    editor.document().SaveSong(QDir::temp().filePath(QStringLiteral("Morning Song.xms")));
    editor.AddInstruction(20, 1, QStringLiteral("Display Lyrics"), QStringLiteral("(end)"));
    // Selecting a row also moves the bar and beat fields to that row's position, so the picture
    // shows both.
    editor.Editor()->selectRow(7);
    editor.show();
    // Pending show and layout events are handled before grabbing, or the grab could catch the
    // window before it is laid out.
    QApplication::processEvents();
    const QImage shot = editor.grab().toImage();
    // Each save is run before it is joined with ok, so one failed file still lets the later shots
    // be drawn.
    bool ok = shot.save(out.filePath(QStringLiteral("editor.png")));
    // The tool bar three times as large, to judge the icons pixel by pixel.
    ok = shot.copy(0, 0, shot.width(), 52)
             .scaled(shot.width() * 3, 52 * 3)
             .save(out.filePath(QStringLiteral("editor_toolbar_3x.png"))) &&
         ok;

    // Tempo opens the shared input dialog and disables the editor, which is why
    // editor_disabled.png is grabbed while the dialog is open. Cancelling enables the editor again
    // before the next dialog opens.
    editor.TempoButtonClick();
    input.InputEdit()->setText(QStringLiteral("120"));
    QApplication::processEvents();
    ok = input.grab().save(out.filePath(QStringLiteral("editor_input.png"))) && ok;
    ok = editor.grab().save(out.filePath(QStringLiteral("editor_disabled.png"))) && ok;
    input.CancelButtonClick();

    editor.InstrumentButtonClick();
    editor.instrumentForm().InstrumentsBox()->setCurrentIndex(23);
    QApplication::processEvents();
    ok = editor.instrumentForm().grab().save(
             out.filePath(QStringLiteral("editor_instrument.png"))) &&
         ok;
    editor.instrumentForm().CancelButtonClick();

    editor.PropertiesButtonClick();
    editor.propertiesForm().Artist()->setText(QStringLiteral("The Velmora Band"));
    editor.propertiesForm().Author()->setText(QStringLiteral("A. Composer"));
    QApplication::processEvents();
    ok = editor.propertiesForm().grab().save(
             out.filePath(QStringLiteral("editor_properties.png"))) &&
         ok;
    // Exits with 0 only when every PNG was written, otherwise with 1.
    return ok ? 0 : 1;
}
