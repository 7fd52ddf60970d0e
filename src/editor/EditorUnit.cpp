// The song editor's operations and handlers. The window's controls are built
// in EditorControls.cpp.
#include "EditorUnit.h"

#include "EditorQuestions.h"
#include "InputUnit.h"
#include "InstrumentUnit.h"
#include "PropertiesUnit.h"
#include "SongFolders.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QWindow>

using velmora::InputMode;

namespace {

// Forces native windows for both widgets so their window handles exist, then makes the editor the
// dialog's transient parent. Without a Qt parent, this is what keeps the dialog stacked with the
// editor; if either handle is still missing, the dialog is left unstacked.
void keepTransientFor(QWidget& dialog, QWidget& owner)
{
    // Parentless, but stacked with the editor.
    dialog.winId();
    owner.winId();
    if (dialog.windowHandle() && owner.windowHandle())
        dialog.windowHandle()->setTransientParent(owner.windowHandle());
}

} // namespace

// The instrument and properties dialogs are created here and owned through unique pointers. The
// window is built before the dialogs are connected, and FormCreate runs last, once all controls
// exist.
TEditorForm::TEditorForm(TInputForm& input, velmora::EditorQuestions& questions,
                         const QString& runtimeDir, std::function<void(const QString&)> splashText,
                         QWidget* parent)
    : QWidget(parent), m_input(input), m_questions(questions), m_runtimeDir(runtimeDir),
      m_splashText(std::move(splashText)),
      m_instrumentForm(std::make_unique<TInstrumentForm>(runtimeDir)),
      m_propertiesForm(std::make_unique<TPropertiesForm>(runtimeDir))
{
    buildWindow();
    connectDialogs();
    FormCreate();
}

TEditorForm::~TEditorForm() = default;

void TEditorForm::connectDialogs()
{
    // Registered so that the input dialog disables the editor while it is shown and enables it
    // again when it hides.
    m_input.addWindowBehind(this);
    connect(&m_input, &TInputForm::editorRowConfirmed, this,
            [this](const QString& instruction, const QString& value) {
                // The row goes at the timeline's bar and beat when the dialog is confirmed, not
                // where it stood when the dialog opened.
                AddInstruction(m_timeline.Bar(), m_timeline.Beat(), instruction, value);
            });
    // Only tempo and time signature texts can be rejected, so only these two questions are asked
    // again after Retry, at the current position.
    connect(&m_input, &TInputForm::retryRequested, this, [this](InputMode mode) {
        if (mode == InputMode::imTempo)
            TempoButtonClick();
        else if (mode == InputMode::imTimeSignature)
            TimeSignatureClick();
    });

    m_instrumentForm->addWindowBehind(this);
    connect(m_instrumentForm.get(), &TInstrumentForm::instrumentConfirmed, this,
            [this](const QString& name) {
                AddInstruction(m_timeline.Bar(), m_timeline.Beat(),
                               velmora::ChangeInstrumentText.toString(), name);
            });

    // The properties dialog edits the song's properties as the user types, and
    // its fields show them whatever changed them (a load, New).
    TPropertiesForm& p = *m_propertiesForm;
    // textEdited fires only for the user's typing, not for setText, so the echo below never feeds
    // back into the document.
    connect(p.Artist(), &QLineEdit::textEdited, &m_document, &velmora::SongDocument::setArtist);
    connect(p.Title(), &QLineEdit::textEdited, &m_document, &velmora::SongDocument::setTitle);
    connect(p.Author(), &QLineEdit::textEdited, &m_document, &velmora::SongDocument::setAuthor);
    connect(&m_document, &velmora::SongDocument::propertiesChanged, this, [this] {
        const velmora::SongProperties& props = m_document.properties();
        // Only what differs, so the field being typed in keeps its cursor.
        const auto show = [](QLineEdit* field, const QString& text) {
            // For example, typing "Ab" into Artist sets the document's artist to "Ab" and emits
            // propertiesChanged. The field already shows "Ab", so it is not reset, and its cursor
            // stays where it was.
            if (field->text() != text) field->setText(text);
        };
        show(m_propertiesForm->Artist(), props.Artist);
        show(m_propertiesForm->Title(), props.Title);
        show(m_propertiesForm->Author(), props.Author);
    });

    keepTransientFor(*m_instrumentForm, *this);
    keepTransientFor(*m_propertiesForm, *this);
}

// ---------------------------------------------------------------------------
// Operations

void TEditorForm::AddInstruction(int bar, int beat, const QString& type, const QString& value)
{
    m_document.AddInstruction(bar, beat, type, value);
}

bool TEditorForm::LoadSong(const QString& path)
{
    // The document returns an error message on failure and nothing on success.
    if (const auto error = m_document.LoadSong(path)) {
        m_questions.showError(this, *error);
        return false;
    }
    return true;
}

bool TEditorForm::SaveSong(const QString& path)
{
    if (const auto error = m_document.SaveSong(path)) {
        m_questions.showError(this, *error);
        return false;
    }
    return true;
}

bool TEditorForm::settleUnsavedChanges()
{
    // An unmodified song needs no question, so the caller may go on at once.
    if (!m_document.modified()) return true;
    switch (m_questions.askSaveChanges(this, m_document.displayName())) {
    case velmora::SaveChangesAnswer::Save:
        // The save can itself be cancelled in Save As or fail, and then the caller must not go on.
        return saveOrAsk();
    case velmora::SaveChangesAnswer::Discard:
        return true;
    case velmora::SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

bool TEditorForm::openInEditor(const QString& path)
{
    show();
    raise();
    activateWindow();
    // The load is skipped when the user cancels the unsaved-changes question or the save it leads
    // to.
    return settleUnsavedChanges() && LoadSong(path);
}

bool TEditorForm::saveOrAsk()
{
    // A song bound to a file is saved over it without asking; only an unnamed song goes through
    // Save As.
    if (!m_document.EditorFileName().isEmpty()) return SaveSong(m_document.EditorFileName());
    const QString proposed = m_document.proposedFileName();
    // For example, a proposed "Song.xms" in folder "/songs" offers "/songs/Song.xms", and an empty
    // proposal offers just the folder.
    const QDir folder(velmora::songFolderToSave(m_document.EditorFileName(), m_runtimeDir));
    const auto path = m_questions.saveSongPath(
        this, proposed.isEmpty() ? folder.path() : folder.filePath(proposed));
    // A cancelled Save As gives no path, so nothing is written and false is returned.
    return path && SaveSong(*path);
}

// ---------------------------------------------------------------------------
// Tool bar

void TEditorForm::NewButtonClick()
{
    if (!settleUnsavedChanges()) return;
    m_document.newSong(); // the timeline stays where it is
}

void TEditorForm::OpenButtonClick()
{
    if (!settleUnsavedChanges()) return;
    // A cancelled file dialog leaves the current song in place; a failed load has already shown
    // its error box.
    if (const auto path = m_questions.openSongPath(
            this, velmora::songFolderToOpen(m_document.EditorFileName(), m_runtimeDir)))
        LoadSong(*path);
}

void TEditorForm::SaveButtonClick()
{
    saveOrAsk();
}

void TEditorForm::ToPlayListButtonClick()
{
    if (!saveOrAsk()) return; // cancelled or failed: the window stays as it is
    // The path is read only after saveOrAsk has succeeded, so it names the file just written.
    Q_EMIT sendToPlayList(m_document.EditorFileName());
    hide();
}

void TEditorForm::TempoButtonClick()
{
    // The input dialog is not modal, so this returns at once; the row is added later, when
    // editorRowConfirmed arrives.
    m_input.ask(velmora::tempoRequest(m_timeline.Position()));
}

void TEditorForm::TimeSignatureClick()
{
    m_input.ask(velmora::timeSignatureRequest(m_timeline.Position()));
}

void TEditorForm::LyricsButtonClick()
{
    m_input.ask(velmora::editorLyricsRequest(m_timeline.Position()));
}

void TEditorForm::InstrumentButtonClick()
{
    // The list keeps its last choice.
    m_instrumentForm->setWindowTitle(QStringLiteral("Change instrument at ") +
                                     m_timeline.Position());
    m_instrumentForm->show();
    m_instrumentForm->raise();
    m_instrumentForm->activateWindow();
}

void TEditorForm::PropertiesButtonClick()
{
    m_propertiesForm->show();
    m_propertiesForm->raise();
    m_propertiesForm->activateWindow();
}

void TEditorForm::DeleteButtonClick()
{
    QList<int> rows;
    // Only rows selected across their whole width count; their order is the selection's, passed on
    // as collected.
    for (const QModelIndex& i : m_editor->selectionModel()->selectedRows())
        rows.append(i.row());
    m_document.deleteRows(rows);
}

// ---------------------------------------------------------------------------
// Timeline

void TEditorForm::PosScrollChange()
{
    m_timeline.scrollTo(m_posScroll->value());
}

void TEditorForm::PosEditChange()
{
    m_timeline.moveTo(m_posEdit->value(), m_beatEdit->value());
}

void TEditorForm::EnlargeButtonClick()
{
    m_timeline.EnlargeButtonClick();
}

// ---------------------------------------------------------------------------
// The table

void TEditorForm::EditorChange()
{
    const QModelIndexList selected = m_editor->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    // The topmost selected row decides the position: with rows 7 and 3 selected, the timeline
    // moves to row 3's position. A position that does not parse leaves the timeline where it is.
    int first = selected.constFirst().row();
    for (const QModelIndex& i : selected)
        first = std::min(first, i.row());
    if (const auto p = velmora::parsePosition(m_document.table().row(first).Position))
        m_timeline.moveTo(p->bar, p->beat);
}

void TEditorForm::EditorEditing()
{
    // Set while a cell is being edited in place, so the Delete key does not delete rows meanwhile.
    m_inPlaceEditing = true;
}

void TEditorForm::editorEndEditing()
{
    m_inPlaceEditing = false;
}

void TEditorForm::EditorEdited(int row, const QString& text)
{
    // editPosition returns an error message when the typed position is not accepted.
    if (const auto error = m_document.editPosition(row, text)) {
        // The view is still committing the edit; the box waits until it is done.
        QMetaObject::invokeMethod(
            this, [this, message = *error] { m_questions.showError(this, message); },
            Qt::QueuedConnection);
    }
}

bool TEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Delete is caught; with any modifier the key goes on to the table. Plain
        // Delete is consumed in both cases, so the table view never handles it itself.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (!m_inPlaceEditing) DeleteButtonClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
